/*
 * Gives the scheduler tests a target that notes each call twice: its name in a log that several
 * probes can share, and the time received in vectors of its own. update() and tick() record before
 * they run their hook, so a hook already finds its own call counted.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace testsupport {

// A scheduling target that records its calls and can run a hook from each.
class Probe : public engine::Ref {
public:
    explicit Probe(std::string name = "", std::vector<std::string>* log = nullptr)
        : name(std::move(name))
        , log(log)
    {
    }

    void update(float dt)
    {
        record(dt);
        if (onUpdate) {
            onUpdate(dt);
        }
    }
    void tick(float elapsed)
    {
        record(elapsed);
        if (onTick) {
            onTick(elapsed);
        }
    }
    void tock(float elapsed)
    {
        if (log != nullptr) {
            log->push_back(name + ".tock");
        }
        tocks.push_back(elapsed);
    }

    std::string name;
    // Not owned, and null when no shared log is wanted.
    std::vector<std::string>* log;
    std::vector<float> values;
    std::vector<float> tocks;
    std::function<void(float)> onUpdate;
    std::function<void(float)> onTick;

private:
    void record(float value)
    {
        values.push_back(value);
        if (log != nullptr) {
            log->push_back(name);
        }
    }
};

} // namespace testsupport
