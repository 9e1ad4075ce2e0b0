/*
 * Plays music and effects through one engine, behind a single switch held in memory and mirrored
 * in the settings. playMusic records the file before the switch is tested, so a track asked for in
 * silence starts once musicOn is called. Stopping, pausing and resuming reach the engine whatever
 * the switch says.
 */
#include "game/core/Sound.h"

#include <string>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"

namespace {

const char* const kMusicKey = "music";

struct SoundState {
    bool musicOn = false;
    std::string currentMusic;
    int clicks = 0;
};

SoundState state;
audio::SimpleAudioEngine* replacementEngine = nullptr;

audio::SimpleAudioEngine* soundEngine()
{
    // The shared engine is not even asked for while a replacement is set.
    return replacementEngine != nullptr ? replacementEngine : audio::SimpleAudioEngine::getInstance();
}

void storeSwitch(bool on)
{
    state.musicOn = on;
    engine::UserDefault::getInstance()->setBoolForKey(kMusicKey, on);
}

void playCurrentMusic(bool loop)
{
    if (state.musicOn && !state.currentMusic.empty()) {
        soundEngine()->playBackgroundMusic(state.currentMusic, loop);
    }
}

std::string effectFile(const char* name)
{
    const std::string text(name);
    // A dot anywhere counts: "anjian1" becomes "sounds/anjian1.wav", while "a.mp3" is used
    // unchanged.
    return text.find('.') == std::string::npos ? "sounds/" + text + ".wav" : text;
}

} // namespace

void initMusicSwitch()
{
    state.musicOn = engine::UserDefault::getInstance()->getBoolForKey(kMusicKey, true);
}

bool isMusicOn()
{
    return state.musicOn;
}

void playMusic(const char* file, bool loop)
{
    if (file == nullptr || *file == '\0') {
        engine::log("music: no file given; the music is left as it is");
        return;
    }
    state.currentMusic = file;
    playCurrentMusic(loop);
}

void stopMusic()
{
    soundEngine()->stopBackgroundMusic(true);
}

void pauseMusic()
{
    soundEngine()->pauseBackgroundMusic();
}

void resumeMusic()
{
    soundEngine()->resumeBackgroundMusic();
}

void musicOff()
{
    // The current file name is kept, so musicOn can start that track again; it then loops, even if
    // playMusic had asked for a single run.
    stopMusic();
    stopAllSounds();
    storeSwitch(false);
}

void musicOn()
{
    storeSwitch(true);
    // Nothing plays before a screen has asked for music.
    playCurrentMusic(true);
}

void playSound(const char* name, bool loop)
{
    if (!state.musicOn) {
        return;
    }
    if (name == nullptr || *name == '\0') {
        engine::log("sound: no effect name given; nothing is played");
        return;
    }
    soundEngine()->playEffect(effectFile(name), loop, 1.0f, 0.0f, 1.0f);
}

void playClickSound()
{
    // Counted before playSound tests the switch, so silent clicks move the alternation on too.
    ++state.clicks;
    playSound(state.clicks % 2 != 0 ? "anjian1" : "anjian2", false);
}

void stopAllSounds()
{
    soundEngine()->stopAllEffects();
}

void setSoundEngine(audio::SimpleAudioEngine* engine)
{
    replacementEngine = engine;
}

void resetSoundState()
{
    // The replacement engine is not part of this state and stays set; setSoundEngine(nullptr)
    // removes it.
    state = SoundState();
}
