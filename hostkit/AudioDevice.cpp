/*
 * Keeps a single process-wide record of the open output device, the name to open next and the
 * context that music plays in. The device is recorded only weakly, so the shared pointers handed
 * out by acquire decide how long it stays open. When the last of them goes, the deleter destroys
 * the music context and then closes the device. One mutex guards the whole record.
 */
#include "hostkit/AudioDevice.h"

#include <mutex>

#include "hostkit/HostLog.h"

namespace hostkit {

namespace {

struct SharedDevice {
    std::mutex mutex;
    std::weak_ptr<ALCdevice> device;
    std::string name;
    ALCcontext* music = nullptr; // the music context...
    ALCdevice* musicDevice = nullptr; // ...and the device it is on
};

SharedDevice& shared()
{
    static SharedDevice state;
    return state;
}

void closeDevice(ALCdevice* device)
{
    // The context is taken out of the record under the lock and destroyed after it. The weak
    // pointer has already expired when this deleter runs, so another thread may have opened a
    // device since; the comparison leaves a context recorded for that one alone.
    ALCcontext* music = nullptr;
    {
        SharedDevice& state = shared();
        const std::lock_guard<std::mutex> lock(state.mutex);
        if (state.musicDevice == device) {
            std::swap(music, state.music);
            state.musicDevice = nullptr;
        }
    }
    if (music != nullptr) {
        alcDestroyContext(music);
    }
    // OpenAL refuses to close a device that still has contexts, so a holder must destroy its own
    // context before letting go of the device.
    if (alcCloseDevice(device) == ALC_FALSE) {
        hostkit::log("hostkit: the audio device was closed while a context was still on it");
    }
}

} // namespace

std::shared_ptr<ALCdevice> AudioDevice::acquire()
{
    SharedDevice& state = shared();
    const std::lock_guard<std::mutex> lock(state.mutex);
    std::shared_ptr<ALCdevice> device = state.device.lock();
    if (device) {
        return device;
    }
    // A null name asks OpenAL for the default device. A failed open records nothing, so the next
    // acquire tries again.
    ALCdevice* opened = alcOpenDevice(state.name.empty() ? nullptr : state.name.c_str());
    if (opened == nullptr) {
        hostkit::log("hostkit: no audio device %s; sound is off",
            state.name.empty() ? "(default)" : state.name.c_str());
        return nullptr;
    }
    device.reset(opened, closeDevice);
    state.device = device;
    return device;
}

ALCcontext* AudioDevice::musicContext(const std::shared_ptr<ALCdevice>& device)
{
    SharedDevice& state = shared();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (!device || device != state.device.lock()) {
        hostkit::log("hostkit: music asked for a context on a device that is not the open one");
        return nullptr;
    }
    if (state.music == nullptr || state.musicDevice != device.get()) {
        state.music = alcCreateContext(device.get(), nullptr);
        // After a failure both fields are null, so a later call tries to make the context again.
        state.musicDevice = state.music != nullptr ? device.get() : nullptr;
        if (state.music == nullptr) {
            hostkit::log("hostkit: no OpenAL context for music (error 0x%x)", alcGetError(device.get()));
        }
    }
    return state.music;
}

void AudioDevice::setDeviceName(const std::string& name)
{
    SharedDevice& state = shared();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.name = name;
}

std::string AudioDevice::deviceName()
{
    SharedDevice& state = shared();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.name;
}

std::string AudioDevice::outputName()
{
    SharedDevice& state = shared();
    const std::lock_guard<std::mutex> lock(state.mutex);
    const std::shared_ptr<ALCdevice> device = state.device.lock();
    if (!device) {
        return std::string();
    }
    const ALCchar* name = alcGetString(device.get(), ALC_DEVICE_SPECIFIER);
    return name != nullptr ? name : "";
}

} // namespace hostkit
