#include "engine/core/Ref.h"

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"

namespace engine {

namespace {
unsigned int g_nextObjectId = 0;
}

Ref::Ref()
    : _referenceCount(1)
    , _id(++g_nextObjectId)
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
