#pragma once

#include <mutex>
#include <string>

namespace hostkit {

// The application's audio session, as far as Linux has one: a category that the audio
// manager keeps (it decides there whether music may play), an active flag, and the
// current output. No other application takes the output away here, so other audio
// never counts as playing and no interruption ever begins. Main thread.
class AudioSession {
public:
    static constexpr const char* kCategoryAmbient = "AVAudioSessionCategoryAmbient";
    static constexpr const char* kCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
    static constexpr const char* kCategoryPlayback = "AVAudioSessionCategoryPlayback";
    static constexpr const char* kCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

    static AudioSession& sharedInstance();

    // Known categories only; false (logged) for any other.
    bool setCategory(const std::string& category);
    std::string category() const;
    // False while refusals are pending (see refuseActivations).
    bool setActive(bool active);
    bool isActive() const;
    bool isOtherAudioPlaying() const { return false; }
    // The name of the open output device; "" when there is none.
    std::string currentRoute() const;

    // The next count activations fail, as a busy device's would (tests of the retries).
    void refuseActivations(int count);

private:
    AudioSession() = default;

    mutable std::mutex _mutex;
    std::string _category = kCategorySoloAmbient;
    bool _active = false;
    int _refusals = 0;
};

} // namespace hostkit
