/*
 * Keeps one lazily created stack of release pools, to which pools add and remove themselves from
 * their own constructor and destructor.
 */
#include "engine/core/ReleasePoolStack.h"

#include "engine/core/ReleasePool.h"

namespace engine {

namespace {
ReleasePoolStack* g_instance = nullptr;
constexpr size_t kReservedPools = 10;
const char* const kDefaultPoolName = "engine autorelease pool";
} // namespace

ReleasePoolStack::ReleasePoolStack()
{
    _pools.reserve(kReservedPools);
}

ReleasePoolStack::~ReleasePoolStack()
{
    while (!_pools.empty()) {
        delete _pools.back(); // its destructor drains it and pops it
    }
}

ReleasePoolStack* ReleasePoolStack::getInstance()
{
    if (g_instance == nullptr) {
        // Must be set before the default pool is made: its constructor calls getInstance, which
        // would otherwise recurse.
        g_instance = new ReleasePoolStack();
        new ReleasePool(kDefaultPoolName); // pushes itself; owned by the stack
    }
    return g_instance;
}

void ReleasePoolStack::destroyInstance()
{
    ReleasePoolStack* stack = g_instance;
    if (stack == nullptr) {
        return;
    }
    // The instance pointer is cleared only afterwards, because each pool's destructor calls
    // getInstance to pop itself and must reach this stack.
    delete stack;
    g_instance = nullptr;
}

bool ReleasePoolStack::isObjectInPools(const Ref* object) const
{
    for (const ReleasePool* pool : _pools) {
        if (pool->contains(object)) {
            return true;
        }
    }
    return false;
}

void ReleasePoolStack::push(ReleasePool* pool)
{
    _pools.push_back(pool);
}

void ReleasePoolStack::pop()
{
    if (!_pools.empty()) {
        _pools.pop_back();
    }
}

} // namespace engine
