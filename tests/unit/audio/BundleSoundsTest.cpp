// The generated sounds as the sound readers take them: every effect the game plays is
// in the bundle as a short, audible 16-bit WAVE, and both music loops decode to the
// length their tempo gives.

#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/audio/ios/SndAudioFileReaders.h"

namespace {

using audio::SndDecodedSound;

// Seconds of sound and the loudest sample (0..1) of 16-bit data.
struct Measure {
    double seconds = 0.0;
    double peak = 0.0;
};

Measure measure(const SndDecodedSound& sound)
{
    const int channels = sound.format == AL_FORMAT_STEREO16 ? 2 : 1;
    const size_t samples = sound.data.size() / 2;
    int peak = 0;
    for (size_t i = 0; i < samples; ++i) {
        const int16_t value = static_cast<int16_t>(sound.data[2 * i] | (sound.data[2 * i + 1] << 8));
        peak = std::max(peak, std::abs(static_cast<int>(value)));
    }
    Measure result;
    result.seconds = static_cast<double>(samples) / channels / sound.frequency;
    result.peak = peak / 32768.0;
    return result;
}

const std::string kBundle = ENGINE_BUNDLE_RESOURCES;

TEST(BundleSoundsTest, EveryEffectTheGamePlaysIsAShortAudibleWave)
{
    // Every name the game passes to its sound function.
    const char* const names[] = {"anjian1", "anjian2", "qipao", "jinbi", "shijinbi", "shicai", "chenggong", "zuocuo",
        "guoguan", "dayang", "fuhuo", "fuhuohou", "shibai", "xx1", "xx2", "xx3", "suanfen1", "suanfen2", "baoxiang",
        "baozhi", "shengjianniu", "dianpu", "dianpushengji", "jinjie", "shoucai", "laohuji", "laohu", "feixing"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        SndDecodedSound sound;
        ASSERT_TRUE(audio::sndloadAudioData(kBundle + "/sounds/" + name + ".wav", sound));
        EXPECT_EQ(sound.format, AL_FORMAT_MONO16);
        const Measure m = measure(sound);
        EXPECT_GT(m.seconds, 0.03);
        EXPECT_LT(m.seconds, 2.5);
        EXPECT_GT(m.peak, 0.3) << "too quiet";
        EXPECT_LT(m.peak, 0.99) << "clipped";
    }
}

TEST(BundleSoundsTest, MusicLoopsDecodeToTheirLength)
{
    struct Loop {
        const char* file;
        double seconds; // 32 beats at the loop's tempo
    } const loops[] = {{"beijing2.mp3", 32 * 60.0 / 92}, {"beijing.mp3", 32 * 60.0 / 132}};
    for (const Loop& loop : loops) {
        SCOPED_TRACE(loop.file);
        SndDecodedSound sound;
        ASSERT_TRUE(audio::sndloadAudioData(kBundle + "/" + loop.file, sound));
        const Measure m = measure(sound);
        // The encoder pads a little at both ends.
        EXPECT_NEAR(m.seconds, loop.seconds, 0.1);
        EXPECT_GT(m.peak, 0.5);
    }
}

} // namespace
