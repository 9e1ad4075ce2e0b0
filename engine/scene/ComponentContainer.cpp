#include "engine/scene/ComponentContainer.h"

#include "engine/core/Log.h"
#include "engine/core/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// A retained copy, so a component's callback may add or remove components safely.
Vector<Component*> snapshot(const Map<std::string, Component*>& components)
{
    Vector<Component*> result;
    result.reserve(components.size());
    for (const auto& entry : components) {
        result.pushBack(entry.second);
    }
    return result;
}

} // namespace

ComponentContainer::ComponentContainer(Node* owner)
    : _owner(owner)
{
}

ComponentContainer::~ComponentContainer()
{
    // The map releases what is still stored.
    delete _components;
}

Component* ComponentContainer::get(const std::string& name) const
{
    return _components != nullptr ? _components->at(name) : nullptr;
}

bool ComponentContainer::add(Component* component)
{
    if (component == nullptr) {
        log("ComponentContainer::add: null component refused");
        return false;
    }
    if (_components == nullptr) {
        _components = new Map<std::string, Component*>();
        _components->reserve(4);
    }
    if (_components->at(component->getName()) != nullptr) {
        return false;
    }
    component->setOwner(_owner);
    _components->insert(component->getName(), component);
    component->onEnter();
    return true;
}

bool ComponentContainer::remove(const std::string& name)
{
    Component* component = get(name);
    if (component == nullptr) {
        return false;
    }
    // Alive through onExit even if the callback removes it again.
    component->retain();
    component->onExit();
    component->setOwner(nullptr);
    if (_components != nullptr && _components->at(name) == component) {
        _components->erase(name);
    }
    component->release();
    return true;
}

void ComponentContainer::removeAll()
{
    if (_components == nullptr) {
        return;
    }
    for (Component* component : snapshot(*_components)) {
        component->onExit();
        component->setOwner(nullptr);
    }
    Map<std::string, Component*>* components = _components;
    _components = nullptr;
    delete components;
    _owner->unscheduleUpdate();
}

void ComponentContainer::visit(float delta)
{
    if (_components == nullptr) {
        return;
    }
    _owner->retain();
    for (Component* component : snapshot(*_components)) {
        component->update(delta);
    }
    _owner->release();
}

bool ComponentContainer::isEmpty() const
{
    return _components == nullptr || _components->empty();
}

} // namespace engine
