#pragma once

#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"

namespace gametest {

// Writes down what the game asks of the audio engine, one line a call:
// "music <file> loop|once", "stop music", "effect <file> loop|once <pitch> <pan> <gain>",
// "stop effects", "pause music", "resume music".
class RecordingAudioEngine : public audio::SimpleAudioEngine {
public:
    void playBackgroundMusic(const std::string& filePath, bool loop) override
    {
        calls.push_back("music " + filePath + (loop ? " loop" : " once"));
    }
    void stopBackgroundMusic(bool releaseData) override
    {
        calls.push_back(releaseData ? "stop music" : "stop music, data kept");
    }
    uint32_t playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain) override
    {
        calls.push_back("effect " + filePath + (loop ? " loop " : " once ") + std::to_string(pitch) + " "
            + std::to_string(pan) + " " + std::to_string(gain));
        return 1;
    }
    void stopAllEffects() override { calls.push_back("stop effects"); }
    void pauseBackgroundMusic() override { calls.push_back("pause music"); }
    void resumeBackgroundMusic() override { calls.push_back("resume music"); }

    // The files of the effects played, in order.
    std::vector<std::string> effectFiles() const
    {
        std::vector<std::string> files;
        for (const std::string& call : calls) {
            if (call.rfind("effect ", 0) == 0) {
                files.push_back(call.substr(7, call.find(' ', 7) - 7));
            }
        }
        return files;
    }

    std::vector<std::string> calls;
};

} // namespace gametest
