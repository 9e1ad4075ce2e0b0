#include "game/tutorial/GuideSteps.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/screens/menu/GameMenu.h"
#include "game/tutorial/GuideLayer.h"

using engine::ui::Widget;

void GuideSteps::logMissing(const GuideManage* guide, const char* file, const std::string& what)
{
    engine::log("%s: guide %d step %d finds no %s", file, guide->getGuideId(), guide->getSubStep(), what.c_str());
}

Widget* GuideSteps::widgetIn(const GuideManage* guide, engine::Node* scope, const char* under,
    const std::string& name, const char* file)
{
    if (scope != nullptr && under != nullptr) {
        scope = RootLayer::findNamed(scope, under);
    }
    auto* found = scope != nullptr ? dynamic_cast<Widget*>(RootLayer::findNamed(scope, name)) : nullptr;
    if (found == nullptr) {
        logMissing(guide, file, std::string("widget \"") + (under != nullptr ? under : "") + "/" + name + "\"");
    }
    return found;
}

void GuideSteps::pressMenuButton(GuideManage* guide, const char* name)
{
    RootLayer* root = guide->getGameScene();
    auto* menu = root != nullptr ? dynamic_cast<GameMenu*>(root->screen(RootLayer::Screen::Menu)) : nullptr;
    Widget* button = menu != nullptr ? guide->menuWidget(name) : nullptr;
    if (button != nullptr) {
        menu->buttonCallBack(button, Widget::TouchEventType::ENDED);
    }
}

Widget* GuideSteps::liftCopy(GuideManage* guide, Widget* widget, int z, bool scaled, const char* file)
{
    GuideLayer* layer = guide->getGuideLayer();
    Widget* copy = widget != nullptr && layer != nullptr ? widget->clone() : nullptr;
    if (copy == nullptr) {
        logMissing(guide, file, "widget to copy above the mask");
        return nullptr;
    }
    copy->setVisible(true);
    copy->setTouchEnabled(false);
    const float width = widget->getSize().width;
    if (scaled && width > 0.0f) {
        copy->setScale(GuideManage::boxOf(widget).size.width / width);
    }
    copy->setPosition(layer->convertToNodeSpace(widget->getWorldPosition()));
    layer->removeChildByTag(GuideManage::kHighlightTag, true);
    layer->addChild(copy, z, GuideManage::kHighlightTag);
    return copy;
}
