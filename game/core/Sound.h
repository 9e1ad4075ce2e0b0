#pragma once

namespace audio {
class SimpleAudioEngine;
} // namespace audio

// The game's music and sound effects. One switch, kept under the settings key "music"
// (default on), silences both; it stays off until initMusicSwitch reads it, so nothing
// sounds before the root layer starts.
//
// An effect name without a dot is the file "sounds/<name>.wav"; a name with a dot is a
// file name as it stands. Music files are always named in full. Main thread.

// Switch := the stored "music".
void initMusicSwitch();
bool isMusicOn();

// Remembers file as the current music and, with the switch on, plays it in place of the
// running music.
void playMusic(const char* file, bool loop);
// Stops the music and releases its data.
void stopMusic();
// The app leaves for the background and comes back: the music holds where it is.
void pauseMusic();
void resumeMusic();
// Stops the music and every effect, turns the switch off and stores it.
void musicOff();
// Turns the switch on, stores it and plays the current music, looped.
void musicOn();

// With the switch on, plays the effect at pitch 1, pan 0, gain 1.
void playSound(const char* name, bool loop);
// The button click: "anjian1" on odd calls, "anjian2" on even ones.
void playClickSound();
void stopAllSounds();

// Tests: the engine the functions play through (null: the shared one), and a clean
// start (switch off, no current music, click count 0).
void setSoundEngine(audio::SimpleAudioEngine* engine);
void resetSoundState();
