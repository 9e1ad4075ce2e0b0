#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "hostkit/TouchHandler.h"
#include "hostkit/TouchScript.h"

namespace touchscriptcheck {

// What one script did when played against a scene that holds only the node "a".
struct Outcome {
    std::string fault;             // empty unless the script or its delivery broke a rule
    bool finished = false;         // every event was handed over
    std::string stop;              // why delivery stopped early (a missing name, a wait run out)
    // "touch" per touch, "text:<text>" per typed text, "shot:<file>" per shot, "end" per
    // end, in order.
    std::vector<std::string> seen;
};

class RecordingHandler : public hostkit::TouchHandler {
public:
    explicit RecordingHandler(std::vector<std::string>& seen) : _seen(seen) {}
    void touchesBegan(const std::vector<hostkit::PlatformTouch>& t) override { record(t); }
    void touchesMoved(const std::vector<hostkit::PlatformTouch>& t) override { record(t); }
    void touchesEnded(const std::vector<hostkit::PlatformTouch>& t) override { record(t); }
    void touchesCancelled(const std::vector<hostkit::PlatformTouch>& t) override { record(t); }

private:
    void record(const std::vector<hostkit::PlatformTouch>& touches)
    {
        for (const hostkit::PlatformTouch& touch : touches) {
            _seen.push_back(std::isfinite(touch.x) && std::isfinite(touch.y) ? "touch" : "touch at no point");
        }
    }
    std::vector<std::string>& _seen;
};

inline std::vector<std::string> observable(const std::vector<hostkit::TouchScript::Event>& events)
{
    using Phase = hostkit::TouchScript::Phase;
    std::vector<std::string> expected;
    for (const hostkit::TouchScript::Event& event : events) {
        if (event.phase == Phase::TEXT) {
            expected.push_back("text:" + event.text);
        } else if (event.phase == Phase::SHOT) {
            expected.push_back("shot:" + event.text);
        } else if (event.phase == Phase::END) {
            expected.push_back("end");
        } else if (event.phase != Phase::PROBE && event.phase != Phase::AWAIT) {
            expected.push_back("touch");
        }
    }
    return expected;
}

// Parses the text and plays it on frames 0, 1, 3, 7, ... up to INT_MAX. A probe touches
// nothing and an await may hold the script, so what the handler sees is checked against
// the touches and texts of the script in order: all of them once it finished, a prefix
// when it stopped with a reason or is still held by an await.
inline Outcome play(const std::string& text)
{
    Outcome outcome;
    hostkit::TouchScript script;
    // Each look of an await at the clock finds a second gone: a wait runs out the same way
    // on every replay.
    double seconds = 0.0;
    script.setClock([&seconds] { return seconds += 1.0; });
    std::string error;
    if (!script.parse(text, "fuzz", error)) {
        if (error.empty() || !script.events().empty()) {
            outcome.fault = "refused without a reason, or kept events";
        }
        outcome.stop = error;
        return outcome;
    }
    int last = 0;
    bool awaits = false;
    for (const hostkit::TouchScript::Event& event : script.events()) {
        if (event.frame < last || !std::isfinite(event.x) || !std::isfinite(event.y)) {
            outcome.fault = "events out of order or not finite";
            return outcome;
        }
        last = event.frame;
        awaits = awaits || event.phase == hostkit::TouchScript::Phase::AWAIT;
    }
    hostkit::TouchScript::Placement placement;
    placement.designToWindow = [](float x, float y, float& wx, float& wy) {
        wx = x;
        wy = y;
        return std::isfinite(x) && std::isfinite(y);
    };
    placement.nodeCentre = [](const std::string& name, float& x, float& y, std::string& why) {
        x = 1.0f;
        y = 2.0f;
        why = "missing";
        return name == "a";
    };
    placement.typeText = [&outcome](const std::string& typed) { outcome.seen.push_back("text:" + typed); };
    placement.saveFrame = [&outcome](const std::string& path) { outcome.seen.push_back("shot:" + path); };
    placement.endRun = [&outcome] { outcome.seen.push_back("end"); };
    RecordingHandler handler(outcome.seen);
    for (int frame = 0;; frame = frame > INT_MAX / 2 ? INT_MAX : 2 * frame + 1) {
        std::string deliveryError;
        const bool delivered = script.deliverDue(frame, handler, placement, deliveryError);
        if (!delivered) {
            outcome.stop = deliveryError;
            if (deliveryError.empty() || script.finished()) {
                outcome.fault = "stopped without a reason, or after the last event";
            }
            break;
        }
        if (!deliveryError.empty()) {
            outcome.fault = "a reason given for a delivery that went on";
            break;
        }
        if (script.finished() || frame == INT_MAX) {
            break;
        }
    }
    outcome.finished = script.finished();
    if (!outcome.finished && outcome.stop.empty() && !awaits) {
        outcome.fault = "events left over with nothing holding them";
    }
    const std::vector<std::string> expected = observable(script.events());
    const bool prefix = outcome.seen.size() <= expected.size()
        && std::equal(outcome.seen.begin(), outcome.seen.end(), expected.begin());
    if (outcome.fault.empty() && (!prefix || (outcome.finished && outcome.seen.size() != expected.size()))) {
        outcome.fault = "the handler saw other events than the script holds";
    }
    return outcome;
}

} // namespace touchscriptcheck
