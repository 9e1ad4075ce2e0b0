/*
 * Turns layout files into widget trees and offers screens a few checks and corrections on them.
 * load takes a tree from the replacement loader when one is set, else from the editor's reader,
 * and attach builds on it by tagging the root and adding it to a parent. That loader is the only
 * state kept here, and it affects just the loads made after it is set.
 */
#include "game/core/ScreenLayout.h"

#include <algorithm>
#include <utility>

#include "engine/core/AffineTransform.h"
#include "engine/core/Log.h"
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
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
    // Built on first use and returned by reference, so setLoader can assign to it; an empty
    // function tests false in load, which then uses the reader.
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

bool ScreenLayout::coversOpaquely(const engine::ui::Widget* root, const engine::Size& size)
{
    // A null root casts to null as well, so a screen without its layout counts as not covered.
    const auto* panel = dynamic_cast<const engine::ui::Layout*>(root);
    if (panel == nullptr || !panel->isVisible() || panel->getDisplayedOpacity() != 255
        || panel->getBackGroundColorType() == engine::ui::Layout::BackGroundColorType::NONE
        || panel->getBackGroundColorOpacity() != 255) {
        return false;
    }
    // Only a panel that is neither turned nor sheared fills its bounding box.
    const engine::AffineTransform place = panel->getNodeToParentAffineTransform();
    // With b and c at 0 the transform only scales and moves. The signs of a and d also rule out a
    // mirrored, half-turned or zero-scaled panel.
    if (place.b != 0.0f || place.c != 0.0f || place.a <= 0.0f || place.d <= 0.0f) {
        return false;
    }
    const engine::Rect box = panel->getBoundingBox();
    return box.getMinX() <= 0.0f && box.getMinY() <= 0.0f && box.getMaxX() >= size.width
        && box.getMaxY() >= size.height;
}

engine::ui::Widget* ScreenLayout::attach(engine::Node* parent, const std::string& file, int tag)
{
    engine::ui::Widget* root = load(file);
    // With a null parent the root still comes back, untagged and unattached, and adding it is left
    // to the caller.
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
    // load logs a missing tree itself, so a null root adds no further line for each widget looked
    // up.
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
    // Leaves 2 units free on each side: a tile 100 wide gives a room of 96.
    const float room = tile->getContentSize().width - 4.0f;
    const float scale = text->getScaleX();
    float width = text->getContentSize().width * scale;
    engine::Vec2 place = text->getPosition();
    const engine::Size& tileSize = tile->getContentSize();
    // A text placed off the tile is left alone, and so is an empty or mirrored one, whose width
    // comes out as 0 or negative.
    if (room <= 0.0f || width <= 0.0f || place.x < 0.0f || place.x > tileSize.width || place.y < 0.0f
        || place.y > tileSize.height) {
        return;
    }
    if (width > room) {
        // One factor for both axes keeps the proportions: a width of 120 in a room of 96 scales
        // both by 0.8.
        text->setScale(scale * room / width, text->getScaleY() * room / width);
        width = room;
    }
    const float left = place.x - text->getAnchorPoint().x * width;
    // The width now fits the room, so at most one edge sticks out. Tile 100, text 60 wide, centred
    // at x 80: it spans 50 to 110, the shift is -12, and it ends at 98.
    const float shift = std::max(2.0f - left, std::min(0.0f, tileSize.width - 2.0f - (left + width)));
    if (shift != 0.0f) {
        text->setPosition(engine::Vec2(place.x + shift, place.y));
    }
}
