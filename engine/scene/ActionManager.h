#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>

#include "engine/core/Ref.h"

namespace engine {

class Action;
class Node;
struct RefCArray;

// Runs the actions of every node: starts an action when it is added, steps it once per
// unpaused frame, stops and releases it when it is done. The Director owns one and the
// Scheduler updates it first in every frame.
//
// Safe against re-entry from inside a step: an action may remove itself, remove or add
// actions of any node, pause or resume nodes, or drop the last outside reference to its
// node. The manager keeps the running action and the node's record alive until the step
// returns and frees emptied records only after their pass.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts `action` on `target`. A node that already has actions keeps its paused state;
    // otherwise `paused` sets it. An action object runs on one node at a time.
    void addAction(Action* action, Node* target, bool paused);
    // Removes without calling stop. Unknown actions and null are ignored.
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    // Every action of every node; releases every node held.
    void removeAllActions();
    // The first action of the node with the tag.
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    int64_t getNumberOfRunningActionsInTarget(const Node* target) const;

    // Paused nodes get no steps; the time of paused frames is dropped. A node without
    // actions is ignored.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // One frame; called by the Scheduler.
    void update(float dt);

private:
    struct TargetElement {
        RefCArray* actions = nullptr;
        Node* target = nullptr;
        int64_t actionIndex = 0;
        Action* currentAction = nullptr;
        // The current action was removed during its own step; the manager holds one
        // extra reference to it until the step returns.
        bool currentActionSalvaged = false;
        bool paused = false;
    };
    // A list keeps the creation order and its elements stay put while others come and go.
    using ElementList = std::list<TargetElement>;

    TargetElement* findElement(const Node* target) const;
    TargetElement* createElement(Node* target, bool paused);
    bool holds(const Action* action) const;
    void stepElement(TargetElement* element, float dt);
    void removeActionAtIndex(int64_t index, TargetElement* element);
    void deleteTargetElement(TargetElement* element);

    ElementList _elements;
    std::unordered_map<const Node*, ElementList::iterator> _index;
    TargetElement* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};

} // namespace engine
