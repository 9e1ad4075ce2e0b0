#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Node;
}

namespace editor {

class ActionNode;

// A component a widget carries while UI-animation tracks point at it. The tracks do not
// retain their widget; when the widget is destroyed (or its components are removed) the
// watch leaves it and tells every track to forget it.
class ActionTargetWatch : public engine::Component {
public:
    static constexpr const char* kName = "editor.ActionTargetWatch";

    // The widget's watch, added on first use.
    static ActionTargetWatch* attach(engine::Node* widget);
    // The widget's watch, or null.
    static ActionTargetWatch* find(engine::Node* widget);

    void addTrack(ActionNode* track);
    void removeTrack(ActionNode* track);

    void onExit() override;

private:
    ActionTargetWatch() = default;

    std::vector<ActionNode*> _tracks; // not retained: each track removes itself first
};

} // namespace editor
