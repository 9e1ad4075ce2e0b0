#include "engine/core/ReleasePool.h"

#include <algorithm>

#include "engine/core/Ref.h"
#include "engine/core/ReleasePoolStack.h"

namespace engine {

namespace {
constexpr size_t kReservedEntries = 150;
}

ReleasePool::ReleasePool(const std::string& name)
    : _name(name)
{
    _managedObjects.reserve(kReservedEntries);
    ReleasePoolStack::getInstance()->push(this);
}

ReleasePool::~ReleasePool()
{
    // Destructors run by a drain may autorelease again: drain until nothing is left.
    while (!_managedObjects.empty()) {
        clear();
    }
    ReleasePoolStack::getInstance()->pop();
}

void ReleasePool::addObject(Ref* object)
{
    _managedObjects.push_back(object);
}

void ReleasePool::clear()
{
    // Walk a private list: appends made by releases during the walk must not move
    // the storage being walked, and belong to the next drain.
    std::vector<Ref*> draining;
    draining.swap(_managedObjects);
    for (Ref* object : draining) {
        object->release();
    }
    draining.clear();
    if (_managedObjects.empty()) {
        _managedObjects.swap(draining); // keep the reserved storage
    }
}

bool ReleasePool::contains(const Ref* object) const
{
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

} // namespace engine
