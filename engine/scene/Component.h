#pragma once

#include <string>

#include "engine/core/Ref.h"

namespace engine {

class Node;

// Something a node carries by name and updates with itself. The engine ships no kind
// of component: this is the interface the node's container calls.
class Component : public Ref {
public:
    Component() = default;
    ~Component() override = default;

    virtual bool init() { return true; }

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    // Not retained: the owner retains its components.
    Node* getOwner() const { return _owner; }
    void setOwner(Node* owner) { _owner = owner; }

    // Joined / left the owner.
    virtual void onEnter() {}
    virtual void onExit() {}
    // Called from the owner's per-frame update.
    virtual void update(float /*delta*/) {}

private:
    std::string _name;
    Node* _owner = nullptr;
};

} // namespace engine
