/*
 * Drives two retained children side by side by passing both the same normalised time. That works
 * because initWithTwoActions gives both the length of the spawn, wrapping the shorter one in a
 * Sequence with a delay. Starting and stopping go to both children without a null check, so the
 * spawn must be initialised by then.
 */
#include "engine/scene/Spawn.h"

#include <algorithm>
#include <vector>

#include "engine/scene/ActionChain.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/ExtraAction.h"
#include "engine/scene/Sequence.h"

namespace engine {

Spawn* Spawn::createFromList(std::initializer_list<FiniteTimeAction*> actions)
{
    return chainActions<Spawn>(actions);
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions)
{
    return chainActions<Spawn>(actions);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two)
{
    if (!one || !two) {
        return nullptr;
    }
    auto* spawn = new Spawn();
    spawn->initWithTwoActions(one, two);
    spawn->autorelease();
    return spawn;
}

Spawn::~Spawn()
{
    if (_one) {
        _one->release();
    }
    if (_two) {
        _two->release();
    }
}

bool Spawn::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two)
{
    const float d1 = one->getDuration();
    const float d2 = two->getDuration();
    initWithDuration(std::max(d1, d2));
    // With durations 3 and 1, two becomes a sequence of itself and a delay of 2, so at time 0.5
    // both children are 1.5 into their run. Equal durations need no wrapper.
    if (d1 > d2) {
        two = Sequence::createWithTwoActions(two, DelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        one = Sequence::createWithTwoActions(one, DelayTime::create(d2 - d1));
    }
    // Retained before the old pair is released, in case a child is passed in again. A wrapper made
    // above is autoreleased, so this reference is what keeps it.
    one->retain();
    two->retain();
    if (_one) {
        _one->release();
    }
    if (_two) {
        _two->release();
    }
    _one = one;
    _two = two;
    return true;
}

Spawn* Spawn::clone() const
{
    auto* spawn = new Spawn();
    spawn->initWithTwoActions(_one->clone(), _two->clone());
    spawn->autorelease();
    return spawn;
}

Spawn* Spawn::reverse() const
{
    return createWithTwoActions(_one->reverse(), _two->reverse());
}

void Spawn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop()
{
    _one->stop();
    _two->stop();
    ActionInterval::stop();
}

void Spawn::update(float time)
{
    if (_one) {
        _one->update(time);
    }
    if (_two) {
        _two->update(time);
    }
}

} // namespace engine
