/*
 * Gives each test a fresh sound engine and the helpers to fill a buffer and ask OpenAL whether a
 * sound id is playing. SetUp creates and starts the engine, and TearDown gives up the test's
 * reference to it.
 */
#pragma once

#include <gtest/gtest.h>

#include <AL/al.h>

#include "engine/audio/ios/SndSoundEngine.h"
#include "engine/core/ReleasePoolStack.h"
#include "tests/unit/audio/AudioTestSupport.h"

namespace audiotest {

// A sound engine of its own on the test's audio device (ALSOFT_DRIVERS=null).
class SoundEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        engine = new audio::SndSoundEngine();
        engine->init();
        // A fatal failure here skips the test body, but TearDown still runs and releases the
        // engine.
        ASSERT_TRUE(engine->functioning()) << "no audio device; tests run with ALSOFT_DRIVERS=null";
    }
    void TearDown() override
    {
        // The pool goes first, so that sources handed out by the engine are let go while it still
        // exists.
        engine::ReleasePoolStack::destroyInstance();
        engine->release();
    }

    // A second of 16-bit stereo tone at 44100 Hz in the buffer.
    bool loadTone(int bufferId, int frames = 44100)
    {
        const std::vector<int16_t> samples = toneSamples(frames, 2, 44100);
        return engine->loadBufferFromData(bufferId, samples.data(), AL_FORMAT_STEREO16,
            static_cast<ALsizei>(samples.size() * sizeof(int16_t)), 44100);
    }

    bool isPlaying(uint32_t soundId) const
    {
        const ALuint source = engine->sourceForSound(soundId);
        // Starting from AL_STOPPED makes a failed query count as not playing.
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return source != 0 && state == AL_PLAYING;
    }

    // The low five bits of an id hold the source index, 0 to 31, so 0x21 is source 1.
    static int sourceIndexOf(uint32_t soundId) { return static_cast<int>(soundId & 31u); }

    audio::SndSoundEngine* engine = nullptr;
};

} // namespace audiotest
