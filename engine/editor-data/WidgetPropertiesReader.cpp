#include "engine/editor-data/WidgetPropertiesReader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/director/Director.h"
#include "engine/editor-data/WidgetReaderProtocol.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/Widget.h"

namespace editor {

namespace {

using engine::Size;
using engine::ui::Widget;

// The editor's older names for some classes.
const struct {
    const char* editorName;
    const char* className;
} kClassNames[] = {
    {"Panel", "Layout"},
    {"TextArea", "Text"},
    {"Label", "Text"},
    {"TextButton", "Button"},
    {"LabelAtlas", "TextAtlas"},
    {"LabelBMFont", "TextBMFont"},
};

} // namespace

std::string WidgetPropertiesReader::getWidgetClassName(const std::string& editorClassName)
{
    for (const auto& entry : kClassNames) {
        if (editorClassName == entry.editorName) {
            return entry.className;
        }
    }
    return editorClassName;
}

Widget* WidgetPropertiesReader::createWidgetByClassName(const std::string& className)
{
    // Whatever else the name makes is autoreleased and simply dropped.
    return dynamic_cast<Widget*>(engine::ObjectFactory::getInstance()->createObject(className));
}

WidgetReaderProtocol* WidgetPropertiesReader::createReaderByName(const std::string& readerName)
{
    return dynamic_cast<WidgetReaderProtocol*>(engine::ObjectFactory::getInstance()->createObject(readerName));
}

void WidgetPropertiesReader::addChildToParent(Widget* parent, Widget* child) const
{
    // Page and list views are layouts too: their cases come first.
    if (auto* pageView = dynamic_cast<engine::ui::PageView*>(parent)) {
        if (auto* page = dynamic_cast<engine::ui::Layout*>(child)) {
            pageView->addPage(page);
        } else {
            engine::log("GUIReader: %s: \"%s\" in page view \"%s\" is no panel, so no page; skipped",
                _fileName.c_str(), child->getName().c_str(), parent->getName().c_str());
        }
        return;
    }
    if (auto* listView = dynamic_cast<engine::ui::ListView*>(parent)) {
        listView->pushBackCustomItem(child);
        return;
    }
    if (dynamic_cast<engine::ui::Layout*>(parent) != nullptr) {
        parent->addChild(child);
        return;
    }
    if (child->getPositionType() == Widget::PositionType::PERCENT) {
        child->setPositionPercent(child->getPositionPercent() + parent->getAnchorPoint());
    }
    child->setPosition(child->getPosition() + parent->getAnchorPointInPoints());
    parent->addChild(child);
}

Size WidgetPropertiesReader::designSizeToStore(float designWidth, float designHeight)
{
    if (designWidth > 0.0f && designHeight > 0.0f) {
        return Size(designWidth, designHeight);
    }
    return engine::Director::getInstance()->getWinSize();
}

void WidgetPropertiesReader::fitEmptyRoot(Widget* root, float designWidth, float designHeight) const
{
    const Size& size = root->getContentSize();
    if (std::fabs(size.width) > FLT_EPSILON || std::fabs(size.height) > FLT_EPSILON) {
        return;
    }
    if (dynamic_cast<engine::ui::Layout*>(root) == nullptr) {
        engine::log("GUIReader: %s: the root has no size and is no panel; it keeps size (0, 0)", _fileName.c_str());
        return;
    }
    // A negative design side means nothing: it counts as none.
    root->setContentSize(Size(std::max(0.0f, designWidth), std::max(0.0f, designHeight)));
}

} // namespace editor
