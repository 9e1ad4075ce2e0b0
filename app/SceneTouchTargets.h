#pragma once

#include <string>

#include "hostkit/TouchScript.h"

namespace engine {
class Node;
}

// Places scripted touches on the running game: design points through the GL view's
// scale and view port, named nodes by a depth-first search of the running scene.
class SceneTouchTargets {
public:
    // The placement for the touch script, asking the Director at each event.
    static hostkit::TouchScript::Placement placement();

    // The first node of that name in depth-first order (the root itself first) whose
    // whole path from the root is visible; null when there is none.
    static engine::Node* findVisibleByName(engine::Node* root, const std::string& name);
    // The same search, hidden nodes included.
    static engine::Node* findByName(engine::Node* root, const std::string& name);

    // Design point (origin bottom left) at the centre of the node's content.
    static bool nodeCentre(const std::string& name, float& x, float& y, std::string& why);
    // Whether the named node takes touches now: false, and why, while the touch gate of
    // a widget holds them back (a paid button's first moments on screen).
    static bool nodeTakesTouches(const std::string& name, std::string& why);
    // Whether no request to the game server waits for its reply; why otherwise.
    static bool repliesIn(std::string& why);
    // Window pixels (origin top left) of a design point.
    static bool designToWindow(float x, float y, float& windowX, float& windowY);
};
