#include "app/LayoutReport.h"

#include <algorithm>

#include "engine/core/AffineTransform.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/Bone.h"
#include "engine/editor-data/DisplayManager.h"
#include "engine/editor-data/Skin.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetBoxes.h"

namespace {

// An armature's box in world space: what its shown, not transparent bone pictures draw
// (a sign that swings over the level, say). False when it draws nothing.
bool armatureBox(engine::Node* node, engine::Rect& box)
{
    auto* armature = dynamic_cast<editor::Armature*>(node);
    if (armature == nullptr) {
        return false;
    }
    bool any = false;
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
    for (engine::Node* child : armature->getChildren()) {
        auto* bone = dynamic_cast<editor::Bone*>(child);
        if (bone == nullptr || bone->getDisplayRenderNodeType() != editor::DisplayType::SPRITE) {
            continue;
        }
        auto* skin = dynamic_cast<editor::Skin*>(bone->getDisplayRenderNode());
        if (skin == nullptr || !bone->getDisplayManager()->isVisible() || !skin->isVisible() || skin->getOpacity() == 0) {
            continue;
        }
        const engine::Size& size = skin->getContentSize();
        // A bone at rest shows a picture of a point or two that draws nothing.
        if (size.width <= 2.0f && size.height <= 2.0f) {
            continue;
        }
        const engine::Rect part =
            engine::applyMatrixToRect(engine::Rect(0.0f, 0.0f, size.width, size.height), skin->getNodeToWorldTransform());
        if (part.size.width <= 0.0f || part.size.height <= 0.0f) {
            continue;
        }
        left = any ? std::min(left, part.getMinX()) : part.getMinX();
        bottom = any ? std::min(bottom, part.getMinY()) : part.getMinY();
        right = any ? std::max(right, part.getMaxX()) : part.getMaxX();
        top = any ? std::max(top, part.getMaxY()) : part.getMaxY();
        any = true;
    }
    if (any) {
        box = engine::Rect(left, bottom, right - left, top - bottom);
    }
    return any;
}

} // namespace

void LayoutReport::logRunningScene()
{
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    int count = 0;
    if (scene != nullptr) {
        const engine::Size window = director->getWinSize();
        for (const auto& entry : engine::ui::WidgetBoxes::inDrawingOrder(
                 scene, engine::Rect(0.0f, 0.0f, window.width, window.height), armatureBox)) {
            const std::string& name = entry.node->getName();
            const std::string kind = entry.widget != nullptr ? entry.widget->getDescription() : "Armature";
            engine::log("layout: %d %d %s %s %.1f %.1f %.1f %.1f %s", entry.index, entry.parent,
                kind.c_str(), name.empty() ? "?" : name.c_str(), entry.box.origin.x,
                entry.box.origin.y, entry.box.size.width, entry.box.size.height, entry.flags.c_str());
            ++count;
        }
    }
    engine::log("layout: end %d", count);
}
