#pragma once

#include <memory>
#include <string>

#include <AL/alc.h>

namespace hostkit {

// The audio output device (OpenAL Soft: PipeWire, PulseAudio or ALSA on a desktop; the
// "null" or "wave" back end when ALSOFT_DRIVERS says so). Effects and music share one
// device, each with its own context on it; it closes when the last holder lets go.
class AudioDevice {
public:
    // The open device, opened on first use; null (and a log line) when there is none.
    static std::shared_ptr<ALCdevice> acquire();
    // The one context of every music player on that open device (a context is costly to
    // make: one per player made each change of music wait), made on first use and kept
    // until the device closes; null (logged) when none can be made. The caller holds the
    // device while it uses the context.
    static ALCcontext* musicContext(const std::shared_ptr<ALCdevice>& device);
    // The device acquire opens: "" for the system's default. Takes effect at the next
    // opening.
    static void setDeviceName(const std::string& name);
    static std::string deviceName();
    // The name the open device reports; "" when no device is open.
    static std::string outputName();
};

} // namespace hostkit
