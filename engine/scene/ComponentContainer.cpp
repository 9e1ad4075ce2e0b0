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
    // Out of the map before onExit, so a callback that removes it again finds nothing;
    // the local reference keeps it alive until the end.
    component->retain();
    _components->erase(name);
    component->onExit();
    component->setOwner(nullptr);
    component->release();
    return true;
}

void ComponentContainer::removeAll()
{
    if (_components == nullptr) {
        return;
    }
    // Detached first, so callbacks see an empty container.
    Map<std::string, Component*>* components = _components;
    _components = nullptr;
    for (Component* component : snapshot(*components)) {
        component->onExit();
        component->setOwner(nullptr);
    }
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
