#include "engine/editor-data/PageViewReader.h"

#include "engine/core/ObjectFactory.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("PageViewReader", &PageViewReader::createInstance);

} // namespace

PageViewReader* PageViewReader::getInstance()
{
    return SharedReader<PageViewReader>::get();
}

engine::Ref* PageViewReader::createInstance()
{
    return SharedReader<PageViewReader>::create();
}

} // namespace editor
