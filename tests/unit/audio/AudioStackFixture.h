/*
 * Gives a test the real audio stack with a temporary folder as its resource root. SetUp() only
 * prepares the folder, and the stack comes up at the first use of facade() or soundEngine(), so a
 * test can still change settings before that.
 */
#pragma once

#include <gtest/gtest.h>

#include <AL/al.h>

#include <filesystem>
#include <string>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/ios/SimpleAudioEngine_objc.h"
#include "engine/audio/ios/SndSoundEngine.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/platform/FileUtils.h"
#include "hostkit/Bundle.h"
#include "tests/support/TempDir.h"
#include "tests/unit/audio/AudioTestSupport.h"

namespace audiotest {

// The whole audio stack over a resource folder of the test's own, taken down after.
class AudioStackTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(resources.file("sounds"));
        hostkit::Bundle::setResourceRoot(resources.path());
        // Dropped so that the next use starts afresh with the new root.
        engine::FileUtils::destroyInstance();
    }
    void TearDown() override
    {
        // The audio engine goes first, while the pool and the file utilities it may use still
        // exist.
        audio::SimpleAudioEngine::destroyInstance();
        engine::ReleasePoolStack::destroyInstance();
        engine::FileUtils::destroyInstance();
        hostkit::Bundle::setResourceRoot("");
    }

    audio::SimpleAudioEngine* facade() { return audio::SimpleAudioEngine::getInstance(); }
    audio::SndSoundEngine* soundEngine() { return audio::SimpleAudioEngine_objc::sharedEngine()->soundEngine(); }

    // Writes a resource; answers its name.
    std::string addResource(const std::string& name, const std::string& bytes)
    {
        resources.write(name, bytes);
        return name;
    }

    bool isPlaying(uint32_t soundId)
    {
        const ALuint source = soundEngine()->sourceForSound(soundId);
        // A failed query writes nothing, so the state stays stopped. The query needs the engine's
        // context to be current.
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return source != 0 && state == AL_PLAYING;
    }

    testfiles::TempDir resources;
};

} // namespace audiotest
