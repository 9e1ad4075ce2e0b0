#pragma once

#include "engine/editor-data/LayoutReader.h"

namespace editor {

// Fills a page view: the panel's options alone (only the colour defaults differ).
// One shared object, registered as "PageViewReader".
class PageViewReader : public LayoutReader {
public:
    static PageViewReader* getInstance() { return SharedReader<PageViewReader>::get(); }
    static engine::Ref* createInstance() { return SharedReader<PageViewReader>::create(); }
};

} // namespace editor
