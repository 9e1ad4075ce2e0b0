#include "engine/core/Ref.h"

#include <atomic>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"

namespace engine {

namespace {
// Objects are made on other threads too (the audio manager starts on its own): the ids
// need only be unique, so no ordering is asked of the counter.
std::atomic<unsigned int> g_nextObjectId{0};
}

Ref::Ref()
    : _referenceCount(1)
    , _id(g_nextObjectId.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

Ref::~Ref() = default;

void Ref::retain()
{
    ++_referenceCount;
}

void Ref::release()
{
    --_referenceCount;
    if (_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease()
{
    ReleasePoolStack::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace engine
