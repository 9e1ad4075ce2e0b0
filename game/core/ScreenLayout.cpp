#include "game/core/ScreenLayout.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetSeek.h"

namespace {

engine::ui::Widget* readLayoutFile(const std::string& file)
{
    return editor::GUIReader::getInstance()->widgetFromJsonFile(file.c_str());
}

} // namespace

ScreenLayout::Loader& ScreenLayout::loader()
{
    static Loader current;
    return current;
}

engine::ui::Widget* ScreenLayout::load(const std::string& file)
{
    engine::ui::Widget* root = loader() ? loader()(file) : readLayoutFile(file);
    if (root == nullptr) {
        engine::log("layout %s: no widget tree, the screen shows without it", file.c_str());
    }
    return root;
}

engine::ui::Widget* ScreenLayout::attach(engine::Node* parent, const std::string& file, int tag)
{
    engine::ui::Widget* root = load(file);
    if (root != nullptr && parent != nullptr) {
        root->setTag(tag);
        parent->addChild(root);
    }
    return root;
}

void ScreenLayout::setLoader(Loader loader)
{
    ScreenLayout::loader() = std::move(loader);
}

engine::ui::Widget* ScreenLayout::find(engine::ui::Widget* root, const std::string& name, const char* screen)
{
    engine::ui::Widget* found = engine::ui::WidgetSeek::findByName(root, name);
    if (found == nullptr && root != nullptr) {
        engine::log("%s: its layout has no widget %s", screen != nullptr ? screen : "", name.c_str());
    }
    return found;
}

void ScreenLayout::keepOnTile(engine::ui::Widget* text)
{
    auto* tile = text != nullptr ? dynamic_cast<engine::ui::Widget*>(text->getParent()) : nullptr;
    if (tile == nullptr || (dynamic_cast<engine::ui::ImageView*>(tile) == nullptr
                               && dynamic_cast<engine::ui::Button*>(tile) == nullptr)) {
        return;
    }
    const float room = tile->getContentSize().width - 4.0f;
    const float scale = text->getScaleX();
    float width = text->getContentSize().width * scale;
    engine::Vec2 place = text->getPosition();
    const engine::Size& tileSize = tile->getContentSize();
    if (room <= 0.0f || width <= 0.0f || place.x < 0.0f || place.x > tileSize.width || place.y < 0.0f
        || place.y > tileSize.height) {
        return;
    }
    if (width > room) {
        text->setScale(scale * room / width, text->getScaleY() * room / width);
        width = room;
    }
    const float left = place.x - text->getAnchorPoint().x * width;
    const float shift = std::max(2.0f - left, std::min(0.0f, tileSize.width - 2.0f - (left + width)));
    if (shift != 0.0f) {
        text->setPosition(engine::Vec2(place.x + shift, place.y));
    }
}
