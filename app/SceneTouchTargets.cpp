/*
 * Answers a touch script's questions about the running game through plain static functions that
 * placement() bundles as callbacks. A named target goes through nodeCentre to a design point,
 * which designToWindow turns into window pixels, while nodeTakesTouches and repliesIn tell whether
 * the touch should wait. The functions keep no state: the scene and the view are looked up on each
 * call, so a scene change between two events is followed.
 */
#include "app/SceneTouchTargets.h"

#include "app/LayoutReport.h"
#include "engine/director/Director.h"
#include "engine/http/HttpClient.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Widget.h"

namespace {

// Tests the node before its children. With visibleOnly a hidden node cuts off its whole subtree,
// and the search goes on among its siblings, so a hidden namesake does not mask a visible one.
engine::Node* search(engine::Node* node, const std::string& name, bool visibleOnly)
{
    if (node == nullptr || (visibleOnly && !node->isVisible())) {
        return nullptr;
    }
    if (node->getName() == name) {
        return node;
    }
    for (engine::Node* child : node->getChildren()) {
        if (engine::Node* found = search(child, name, visibleOnly)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

hostkit::TouchScript::Placement SceneTouchTargets::placement()
{
    hostkit::TouchScript::Placement placement;
    placement.designToWindow = &SceneTouchTargets::designToWindow;
    placement.nodeCentre = &SceneTouchTargets::nodeCentre;
    placement.nodeTakesTouches = &SceneTouchTargets::nodeTakesTouches;
    placement.repliesIn = &SceneTouchTargets::repliesIn;
    placement.reportLayout = &LayoutReport::logRunningScene;
    return placement;
}

engine::Node* SceneTouchTargets::findVisibleByName(engine::Node* root, const std::string& name)
{
    return search(root, name, true);
}

engine::Node* SceneTouchTargets::findByName(engine::Node* root, const std::string& name)
{
    return search(root, name, false);
}

bool SceneTouchTargets::nodeCentre(const std::string& name, float& x, float& y, std::string& why)
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        why = "no scene is running";
        return false;
    }
    engine::Node* node = findVisibleByName(scene, name);
    if (node == nullptr) {
        // The second search only picks the message; "hidden" also covers a visible node under a
        // hidden ancestor.
        why = findByName(scene, name) != nullptr ? "the node is hidden" : "no node of that name in the running scene";
        return false;
    }
    const engine::Size& size = node->getContentSize();
    const engine::Vec2 centre = node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    x = centre.x;
    y = centre.y;
    return true;
}

bool SceneTouchTargets::nodeTakesTouches(const std::string& name, std::string& why)
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // No scene, no visible node of that name or a node that is not a widget all give a null
    // refusal and so true; a missing target is reported by nodeCentre instead.
    const auto* widget = dynamic_cast<const engine::ui::Widget*>(scene != nullptr ? findVisibleByName(scene, name) : nullptr);
    const char* refusal = widget != nullptr ? widget->touchGateRefusal() : nullptr;
    if (refusal != nullptr) {
        why = refusal;
        return false;
    }
    return true;
}

bool SceneTouchTargets::repliesIn(std::string& why)
{
    const size_t waiting = engine::network::HttpClient::getWaitingRequestCount();
    if (waiting > 0) {
        why = std::to_string(waiting) + " requests wait for their replies";
        return false;
    }
    return true;
}

bool SceneTouchTargets::designToWindow(float x, float y, float& windowX, float& windowY)
{
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    // Written as !(scale > 0) so that a NaN scale is refused along with zero and negative ones.
    if (view == nullptr || !(view->getScaleX() > 0.0f) || !(view->getScaleY() > 0.0f)) {
        return false;
    }
    // The inverse of the view's touch conversion; the design y axis points up (the 2D
    // projection the game runs with), the window's down.
    const engine::Rect& port = view->getViewPortRect();
    // With a design height of 510, y = 500 is 10 from the top; at scale 2 and a port origin of 5
    // it becomes window y 25.
    const float fromTop = director->getWinSize().height - y;
    windowX = x * view->getScaleX() + port.origin.x;
    windowY = fromTop * view->getScaleY() + port.origin.y;
    return true;
}
