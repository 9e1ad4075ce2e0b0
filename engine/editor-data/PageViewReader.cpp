/*
 * Registers the factory by name during static initialisation; the option handling is inherited
 * from LayoutReader.
 */
#include "engine/editor-data/PageViewReader.h"

#include "engine/core/ObjectFactory.h"

namespace editor {

namespace {

const engine::ObjectFactory::TypeEntry s_registration("PageViewReader", &PageViewReader::createInstance);

} // namespace

} // namespace editor
