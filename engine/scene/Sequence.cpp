/*
 * Plays two retained children on one normalised timeline. _split is the first child's share of the
 * whole duration, and _last remembers which child ran last, with -1 for none. update maps the
 * sequence's time to the child's own range and starts, finishes and stops the children as the
 * split is crossed. startWithTarget must come first, since it sets both values.
 */
#include "engine/scene/Sequence.h"

#include <vector>

#include "engine/scene/ActionChain.h"
#include "engine/scene/ExtraAction.h"

namespace engine {

Sequence* Sequence::createFromList(std::initializer_list<FiniteTimeAction*> actions)
{
    return chainActions<Sequence>(actions);
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions)
{
    return chainActions<Sequence>(actions);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two)
{
    if (!one || !two) {
        return nullptr;
    }
    auto* sequence = new Sequence();
    sequence->initWithTwoActions(one, two);
    sequence->autorelease();
    return sequence;
}

Sequence::~Sequence()
{
    for (FiniteTimeAction* action : _actions) {
        if (action) {
            action->release();
        }
    }
}

bool Sequence::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two)
{
    initWithDuration(one->getDuration() + two->getDuration());
    // The new pair is retained before the old one is released, so passing in a child already held
    // does not destroy it.
    one->retain();
    two->retain();
    for (FiniteTimeAction* old : _actions) {
        if (old) {
            old->release();
        }
    }
    _actions[0] = one;
    _actions[1] = two;
    return true;
}

Sequence* Sequence::clone() const
{
    return createWithTwoActions(_actions[0]->clone(), _actions[1]->clone());
}

Sequence* Sequence::reverse() const
{
    // Null when either child has no reverse.
    return createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse());
}

void Sequence::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _split = _actions[0]->getDuration() / _duration;
    _last = -1;
}

void Sequence::stop()
{
    if (_last != -1) {
        _actions[_last]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float time)
{
    int found = 0;
    float newTime = 0.0f;
    if (time < _split) {
        newTime = _split != 0.0f ? time / _split : 1.0f;
        if (_last == 1) {
            // The timeline went back into the first part (an overshooting ease).
            _actions[1]->update(0.0f);
            _actions[1]->stop();
        }
    } else {
        found = 1;
        // Durations of 1 and 3 give a split of 0.25, so time 0.5 becomes 0.25 / 0.75, a third of
        // the second action. A split of 1 leaves the second no length: it gets its end value
        // without a division by zero.
        newTime = _split == 1.0f ? 1.0f : (time - _split) / (1.0f - _split);
        if (_last == -1) {
            // The first action never ran: give it its whole effect first.
            _actions[0]->startWithTarget(_target);
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        } else if (_last == 0) {
            // The last frame usually fell short of the first action's end, so it is brought to 1
            // before it stops.
            _actions[0]->update(1.0f);
            _actions[0]->stop();
        }
    }

    FiniteTimeAction* current = _actions[found];
    if (found == _last && current->isDone()) {
        return;
    }
    if (found != _last) {
        current->startWithTarget(_target);
    }
    current->update(newTime);
    _last = found;
}

} // namespace engine
