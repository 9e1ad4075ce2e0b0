#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/ios/SndSoundEngine.h"
#include "engine/audio/ios/SndTypes.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "hostkit/AudioFileDecoder.h"
#include "hostkit/Bundle.h"
#include "tests/unit/audio/AudioTestSupport.h"

// These tests run their sound in a child process of their own (a death test in the
// "threadsafe" style re-executes the test program), because OpenAL Soft reads its
// back end and configuration once per process: the child writes what it mixes to a
// file through the "wave" back end, and the parent reads the file.
namespace {

constexpr const char* kFolderVariable = "SAVLEN_TEST_AUDIO_CAPTURE";

// A folder shared by the parent and its child: the parent makes it and passes it on
// in the environment.
class CaptureFolder {
public:
    CaptureFolder()
    {
        const char* inherited = std::getenv(kFolderVariable);
        if (inherited != nullptr) {
            path_ = inherited;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "audio-capture-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
            owner_ = true;
            setenv(kFolderVariable, path_.c_str(), 1);
        }
    }
    ~CaptureFolder()
    {
        if (owner_) {
            unsetenv(kFolderVariable);
            std::error_code error;
            std::filesystem::remove_all(path_, error);
        }
    }
    CaptureFolder(const CaptureFolder&) = delete;
    CaptureFolder& operator=(const CaptureFolder&) = delete;

    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Points OpenAL Soft at a configuration with these lines and at the back end.
    void configureOpenAL(const char* driver, const std::string& lines) const
    {
        std::ofstream(file("alsoft.conf")) << lines;
        setenv("ALSOFT_CONF", file("alsoft.conf").c_str(), 1);
        setenv("ALSOFT_DRIVERS", driver, 1);
    }
    void restoreOpenAL() const
    {
        setenv("ALSOFT_DRIVERS", "null", 1);
        unsetenv("ALSOFT_CONF");
    }

private:
    std::string path_;
    bool owner_ = false;
};

// In the child: plays the effect file through the whole stack for a while, then takes
// the stack down so the device finishes its file, and exits with the sound id's check.
[[noreturn]] void playEffectAndExit(const std::string& folder, const std::string& effect)
{
    hostkit::Bundle::setResourceRoot(folder);
    const uint32_t id = audio::SimpleAudioEngine::getInstance()->playEffect(effect);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    audio::SimpleAudioEngine::destroyInstance();
    engine::FileUtils::destroyInstance();
    std::exit(id == audio::kSndSoundNotPlayed || id == audio::kSndNoSourceAvailable ? 1 : 0);
}

// The largest sample magnitude in a captured file, or -1 when it cannot be read.
int peakOf(const std::string& path, int64_t& frames)
{
    testing::internal::CaptureStdout();
    const std::unique_ptr<hostkit::AudioFileDecoder> decoder = hostkit::AudioFileDecoder::open(path);
    testing::internal::GetCapturedStdout();
    if (!decoder) {
        return -1;
    }
    std::vector<int16_t> samples(static_cast<size_t>(decoder->frames() * decoder->channels()));
    frames = decoder->read(samples.data(), decoder->frames());
    int peak = 0;
    for (const int16_t sample : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

class CapturedOutputTest : public testing::TestWithParam<double> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(CapturedOutputTest, AnEffectReachesTheOutputAsSamples)
{
    const double amplitude = GetParam();
    CaptureFolder folder;
    std::ofstream(folder.file("tone.wav"), std::ios::binary) << audiotest::toneWave(8820, 1, 22050, amplitude);
    folder.configureOpenAL("wave", "[wave]\nfile = " + folder.file("out.wav") + "\n");
    EXPECT_EXIT(playEffectAndExit(folder.file(""), "tone.wav"), testing::ExitedWithCode(0), "");
    folder.restoreOpenAL();

    int64_t frames = 0;
    const int peak = peakOf(folder.file("out.wav"), frames);
    // 400 ms of output were mixed, 200 of them the tone.
    EXPECT_GT(frames, 8000);
    if (amplitude > 0.0) {
        EXPECT_GT(peak, amplitude / 4) << "the tone did not reach the output";
    } else {
        EXPECT_EQ(peak, 0) << "silence came out as sound";
    }
}

INSTANTIATE_TEST_SUITE_P(ToneAndSilence, CapturedOutputTest, testing::Values(12000.0, 0.0));

[[noreturn]] void playMusicAndExit(const std::string& folder, const std::string& music)
{
    hostkit::Bundle::setResourceRoot(folder);
    audio::SimpleAudioEngine::getInstance()->playBackgroundMusic(music, true);
    const bool playing = audio::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    audio::SimpleAudioEngine::destroyInstance();
    engine::FileUtils::destroyInstance();
    engine::Director::destroyInstance();
    std::exit(playing ? 0 : 1);
}

TEST(CapturedMusic, StreamedMusicReachesTheOutputAsSamples)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CaptureFolder folder;
    ASSERT_TRUE(
        audiotest::encodeTone(folder.file("beijing2.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, 2, 44100));
    folder.configureOpenAL("wave", "[wave]\nfile = " + folder.file("out.wav") + "\n");
    EXPECT_EXIT(playMusicAndExit(folder.file(""), "beijing2.mp3"), testing::ExitedWithCode(0), "");
    folder.restoreOpenAL();

    int64_t frames = 0;
    EXPECT_GT(peakOf(folder.file("out.wav"), frames), 3000);
    EXPECT_GT(frames, 8000);
}

[[noreturn]] void countSourcesAndExit()
{
    audio::SndSoundEngine* engine = new audio::SndSoundEngine();
    engine->init();
    const int sources = engine->sourceTotal();
    const bool oneGroup = engine->sourceGroupTotal() == 1;
    engine->release();
    std::exit(oneGroup ? sources : 100);
}

TEST(SmallDevice, ADeviceOfTwentySourcesGivesTwentyInOneGroup)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CaptureFolder folder;
    folder.configureOpenAL("null", "[general]\nsources = 20\n");
    EXPECT_EXIT(countSourcesAndExit(), testing::ExitedWithCode(20), "");
    folder.restoreOpenAL();
}

} // namespace
