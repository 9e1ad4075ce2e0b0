#pragma once

#include <string>

#include "engine/core/Map.h"

namespace engine {

class Component;
class Node;

// The named components of one node. Each stored component is retained once, and
// released once when it leaves: by remove, removeAll or the container's end.
class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner);
    virtual ~ComponentContainer();

    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    // Null when there is no component of that name.
    virtual Component* get(const std::string& name) const;
    // Refuses null and a name already taken.
    virtual bool add(Component* component);
    virtual bool remove(const std::string& name);
    // Every component leaves; ends with the owner's per-frame update unscheduled.
    virtual void removeAll();
    // Updates every component; the owner stays alive during the walk.
    virtual void visit(float delta);

    bool isEmpty() const;

private:
    // Created by the first add, deleted by removeAll.
    Map<std::string, Component*>* _components = nullptr;
    Node* _owner; // not retained
};

} // namespace engine
