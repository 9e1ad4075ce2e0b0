#pragma once

#include <string>

#include "engine/core/Ref.h"

namespace engine {

class Node;

// Base of every action: a small object that changes a node over time. The ActionManager
// starts it on a node, steps it once per frame and stops it when it reports done.
class Action : public Ref, public Clonable {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override = default;

    virtual std::string getDescription() const;
    // A new, autoreleased, not started action with the same parameters.
    Action* clone() const override = 0;
    // A new autoreleased action that plays the effect backwards, or null when there is none.
    virtual Action* reverse() const = 0;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // One frame of `dt` seconds.
    virtual void step(float dt);
    // Progress in normalised time: 0 at the start, 1 at the end (eases may go beyond).
    virtual void update(float time);

    // The node the action drives now; null before the first start and after stop.
    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    // The node of the last start; survives stop.
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;
};

} // namespace engine
