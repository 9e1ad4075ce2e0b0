#include "app/LayoutReport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Widget.h"

namespace {

struct Walk {
    int count = 0;
};

engine::Rect worldBox(engine::Node* node)
{
    const engine::Size& size = node->getContentSize();
    const engine::Vec2 corners[] = {node->convertToWorldSpace(engine::Vec2(0.0f, 0.0f)),
        node->convertToWorldSpace(engine::Vec2(size.width, 0.0f)),
        node->convertToWorldSpace(engine::Vec2(0.0f, size.height)),
        node->convertToWorldSpace(engine::Vec2(size.width, size.height))};
    float left = corners[0].x;
    float right = corners[0].x;
    float bottom = corners[0].y;
    float top = corners[0].y;
    for (const engine::Vec2& corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        bottom = std::min(bottom, corner.y);
        top = std::max(top, corner.y);
    }
    return engine::Rect(left, bottom, right - left, top - bottom);
}

engine::Rect cut(const engine::Rect& box, const engine::Rect& clip)
{
    const float left = std::max(box.getMinX(), clip.getMinX());
    const float right = std::min(box.getMaxX(), clip.getMaxX());
    const float bottom = std::max(box.getMinY(), clip.getMinY());
    const float top = std::min(box.getMaxY(), clip.getMaxY());
    return engine::Rect(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
}

std::string flagsOf(engine::ui::Widget* widget)
{
    std::string flags;
    if (widget->isTouchEnabled() && widget->isEnabled()) {
        flags += 't';
    }
    if (auto* panel = dynamic_cast<engine::ui::Layout*>(widget)) {
        const bool colour = panel->getBackGroundColorType() != engine::ui::Layout::BackGroundColorType::NONE;
        const bool image = panel->getBackGroundImageTextureSize().width > 0.0f;
        if (colour || image) {
            flags += 'b';
        }
    }
    if (dynamic_cast<engine::ui::Text*>(widget) != nullptr && !widget->isIgnoreContentAdaptWithSize()) {
        flags += 'a';
    }
    return flags.empty() ? "-" : flags;
}

// Depth first in drawing order: children below z 0, the node, the other children.
void visit(engine::Node* node, int parent, engine::Rect clip, float opacity, Walk& walk)
{
    if (node == nullptr || !node->isVisible()) {
        return;
    }
    opacity *= node->getOpacity() / 255.0f;
    if (opacity <= 0.0f) {
        return;
    }
    int self = parent;
    auto* widget = dynamic_cast<engine::ui::Widget*>(node);
    std::vector<engine::Node*> children(node->getChildren().begin(), node->getChildren().end());
    std::stable_sort(children.begin(), children.end(),
        [](engine::Node* a, engine::Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    auto below = std::find_if(children.begin(), children.end(), [](engine::Node* c) { return c->getLocalZOrder() >= 0; });
    const engine::Rect box = worldBox(node);
    const engine::Rect shown = cut(box, clip);
    auto* panel = dynamic_cast<engine::ui::Layout*>(node);
    const engine::Rect inner = panel != nullptr && panel->isClippingEnabled() ? shown : clip;
    // The children drawn under the node report before it, with its index still unknown:
    // they name the nearest widget above as parent.
    for (auto it = children.begin(); it != below; ++it) {
        visit(*it, parent, inner, opacity, walk);
    }
    if (widget != nullptr && shown.size.width > 0.0f && shown.size.height > 0.0f) {
        self = walk.count++;
        engine::log("layout: %d %d %s %s %.1f %.1f %.1f %.1f %s", self, parent, widget->getDescription().c_str(),
            widget->getName().empty() ? "?" : widget->getName().c_str(), shown.origin.x, shown.origin.y,
            shown.size.width, shown.size.height, flagsOf(widget).c_str());
    }
    for (auto it = below; it != children.end(); ++it) {
        visit(*it, self, inner, opacity, walk);
    }
}

} // namespace

void LayoutReport::logRunningScene()
{
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    Walk walk;
    if (scene != nullptr) {
        const engine::Size window = director->getWinSize();
        visit(scene, -1, engine::Rect(0.0f, 0.0f, window.width, window.height), 1.0f, walk);
    }
    engine::log("layout: end %d", walk.count);
}
