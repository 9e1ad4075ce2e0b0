#include "engine/audio/ios/SndAudioManager.h"

#include "engine/audio/ios/SndSoundEngine.h"
#include "engine/audio/ios/SndTypes.h"
#include "hostkit/NotificationCenter.h"

namespace audio {

std::mutex SndAudioManager::s_classLock;

namespace {

SndAudioManager* s_sharedManager = nullptr;
bool s_configured = false;
int s_configuredMode = SndAudioManager::kDefaultMode;
int s_managerState = SndAudioManager::kStateNotInitialised;

} // namespace

SndAudioManager* SndAudioManager::sharedManager()
{
    bool created = false;
    {
        const std::lock_guard<std::mutex> lock(s_classLock);
        if (s_sharedManager == nullptr) {
            SndAudioManager* manager = new SndAudioManager();
            manager->init(s_configured ? s_configuredMode : kDefaultMode);
            s_sharedManager = manager;
            s_managerState = kStateInitialised;
            created = true;
        }
    }
    if (created) {
        hostkit::NotificationCenter::defaultCenter().post(kSndN_AudioManagerInitialised);
    }
    return s_sharedManager;
}

int SndAudioManager::sharedManagerState()
{
    const std::lock_guard<std::mutex> lock(s_classLock);
    return s_managerState;
}

void SndAudioManager::configure(int mode)
{
    const std::lock_guard<std::mutex> lock(s_classLock);
    s_configuredMode = mode;
    s_configured = true;
}

void SndAudioManager::end()
{
    SndAudioManager* manager = nullptr;
    {
        const std::lock_guard<std::mutex> lock(s_classLock);
        manager = s_sharedManager;
        s_sharedManager = nullptr;
        s_managerState = kStateNotInitialised;
    }
    if (manager != nullptr) {
        manager->release();
    }
}

bool SndAudioManager::init(int mode)
{
    _mode = mode;
    _mute = false;
    _enabled = true;
    _soundEngine = new SndSoundEngine();
    _soundEngine->init();
    return true;
}

SndAudioManager::~SndAudioManager()
{
    if (_soundEngine != nullptr) {
        _soundEngine->release();
    }
}

void SndAudioManager::setMute(bool mute)
{
    if (mute == _mute) {
        return;
    }
    _mute = mute;
    _soundEngine->setMute(mute);
}

void SndAudioManager::setEnabled(bool enabled)
{
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    _soundEngine->setEnabled(enabled);
}

} // namespace audio
