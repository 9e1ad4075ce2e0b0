// libFuzzer target: any bytes as a touch script. What parses must hold only events
// the shell can deliver: frames from 0 that never go back, finite coordinates; its
// delivery either hands every event over or stops with a reason.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostkit/TouchHandler.h"
#include "hostkit/TouchScript.h"

namespace {

class CountingHandler : public hostkit::TouchHandler {
public:
    void touchesBegan(const std::vector<hostkit::PlatformTouch>& t) override { count += t.size(); }
    void touchesMoved(const std::vector<hostkit::PlatformTouch>& t) override { count += t.size(); }
    void touchesEnded(const std::vector<hostkit::PlatformTouch>& t) override { count += t.size(); }
    void touchesCancelled(const std::vector<hostkit::PlatformTouch>& t) override { count += t.size(); }
    size_t count = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hostkit::TouchScript script;
    std::string error;
    if (!script.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error)) {
        if (error.empty() || !script.events().empty()) {
            __builtin_trap();
        }
        return 0;
    }
    int last = 0;
    for (const hostkit::TouchScript::Event& event : script.events()) {
        if (event.frame < last || !std::isfinite(event.x) || !std::isfinite(event.y)) {
            __builtin_trap();
        }
        last = event.frame;
    }
    // Every design point maps to a finite pixel; names other than "a" are missing.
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
    CountingHandler handler;
    std::string deliveryError;
    const bool delivered = script.deliverDue(last, handler, placement, deliveryError);
    if (delivered != script.finished() || delivered == !deliveryError.empty()
        || (delivered && handler.count != script.events().size())) {
        __builtin_trap();
    }
    return 0;
}
