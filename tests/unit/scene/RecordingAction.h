#pragma once

#include <string>
#include <vector>

#include "engine/core/StringUtils.h"
#include "engine/scene/ActionInterval.h"

namespace testsupport {

// An interval action that writes every start, update and stop to a shared log, so tests
// can check what a container did to its children and in which order.
class RecordingAction : public engine::ActionInterval {
public:
    static RecordingAction* create(float duration, std::vector<std::string>* log, const std::string& name)
    {
        auto* action = new RecordingAction();
        action->initWithDuration(duration);
        action->_log = log;
        action->_name = name;
        action->autorelease();
        return action;
    }

    RecordingAction* clone() const override { return create(_duration, _log, _name); }
    // The reverse is told apart by a trailing apostrophe.
    RecordingAction* reverse() const override { return create(_duration, _log, _name + "'"); }

    void startWithTarget(engine::Node* target) override
    {
        ActionInterval::startWithTarget(target);
        _log->push_back(_name + " start");
    }
    void stop() override
    {
        _log->push_back(_name + " stop");
        ActionInterval::stop();
    }
    void update(float time) override { _log->push_back(_name + engine::formatString(" %g", time)); }

    const std::string& name() const { return _name; }

private:
    std::vector<std::string>* _log = nullptr;
    std::string _name;
};

} // namespace testsupport
