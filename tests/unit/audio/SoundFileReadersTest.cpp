/*
 * Feeds sound files built on the spot to the effect readers and compares the decoded format, rate
 * and bytes with known answers. WAV cases start as a WaveSpec, which audiotest::wave turns into
 * file bytes; these go to sndloadPCMData from memory, or through a temporary file to
 * sndloadAudioData. A refusal shows as a false return plus a reason on standard output, so loads
 * expected to fail run inside a stdout capture, which has to be closed before the next one opens.
 * Later tests compare effects with the music decoder and read other file formats.
 */
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/audio/ios/SndAudioFileReaders.h"
#include "hostkit/AudioFileDecoder.h"
#include "tests/support/TempDir.h"
#include "tests/unit/audio/AudioTestSupport.h"

namespace {

using audio::SndDecodedSound;
using audiotest::WaveSpec;

// Zero can mark a refusal because none of the OpenAL format constants used here is 0.
struct WaveCase {
    const char* name;
    WaveSpec spec;
    // 0: refused, with `why` in the log line.
    ALenum format;
    // Bytes of decoded sound, not of the file: nine bytes of 24-bit mono are three samples and
    // come out as six bytes.
    size_t size;
    // Null in accepted rows, which is fine because the loop reads it only when format is 0. A
    // refused row needs real text, as std::string::find must not get a null pointer.
    const char* why;
};

// The size is given in bytes rather than frames, so that a case can end in the middle of a frame.
WaveSpec spec(uint16_t channels, uint16_t bits, size_t bytes)
{
    WaveSpec result;
    result.channels = channels;
    result.bits = bits;
    // With equal bytes throughout, the first output byte is 0x40 at each accepted width: a 24-bit
    // 0x404040 rounds to the 16-bit 0x4040.
    result.samples.assign(bytes, '\x40');
    return result;
}

// Takes the base by value, so one shared spec such as mono16 can serve many rows without their
// edits adding up.
template <class Change>
WaveSpec changed(WaveSpec base, Change change)
{
    change(base);
    return base;
}

std::vector<WaveCase> waveCases()
{
    const WaveSpec mono16 = spec(1, 16, 8);
    // A 16-bit stereo frame has 4 bytes: 6 bytes hold one frame and a rest that is dropped, giving
    // 4, while 3 bytes hold no frame and are refused. The three-byte LIST chunk matters because
    // RIFF pads odd chunks to an even size, so a reader that skips only the stated size misses the
    // format chunk after it.
    return {
        {"8-bit mono", spec(1, 8, 5), AL_FORMAT_MONO8, 5, nullptr},
        {"8-bit stereo", spec(2, 8, 6), AL_FORMAT_STEREO8, 6, nullptr},
        {"16-bit mono", mono16, AL_FORMAT_MONO16, 8, nullptr},
        {"16-bit stereo", spec(2, 16, 12), AL_FORMAT_STEREO16, 12, nullptr},
        {"extensible 16-bit stereo", changed(spec(2, 16, 8), [](WaveSpec& s) { s.extensible = true; }),
            AL_FORMAT_STEREO16, 8, nullptr},
        {"odd-sized chunk before the format",
            changed(mono16, [](WaveSpec& s) { s.before = audiotest::chunk("LIST", "abc"); }), AL_FORMAT_MONO16, 8,
            nullptr},
        {"partial last frame dropped", spec(2, 16, 6), AL_FORMAT_STEREO16, 4, nullptr},
        {"24-bit mono to 16-bit", spec(1, 24, 9), AL_FORMAT_MONO16, 6, nullptr},
        {"12-bit", spec(1, 12, 9), 0, 0, "only 8-, 16-, 24- and 32-bit samples are played"},
        {"three channels", spec(3, 16, 12), 0, 0, "mono and stereo"},
        {"16-bit floats", changed(spec(1, 16, 8), [](WaveSpec& s) { s.tag = 3; }), 0, 0,
            "only 32-bit and 64-bit floating-point samples are played"},
        {"A-law samples", changed(spec(1, 8, 8), [](WaveSpec& s) { s.tag = 6; }), 0, 0, "not linear PCM"},
        {"big-endian RIFX", changed(mono16, [](WaveSpec& s) { s.riff = "RIFX"; }), 0, 0, "big-endian"},
        {"not RIFF", changed(mono16, [](WaveSpec& s) { s.riff = "OggS"; }), 0, 0, "not a RIFF WAVE"},
        {"truncated data", changed(mono16, [](WaveSpec& s) { s.missingBytes = 100; }), 0, 0, "truncated"},
        {"frame size contradicts the channels", changed(mono16, [](WaveSpec& s) { s.blockAlign = 4; }), 0, 0,
            "frame size"},
        {"zero sample rate", changed(mono16, [](WaveSpec& s) { s.rate = 0; }), 0, 0, "sample rate"},
        {"no samples", spec(1, 16, 0), 0, 0, "no samples"},
        {"only a frame fragment", spec(2, 16, 3), 0, 0, "no samples"},
    };
}

TEST(SoundFileReaders, WaveLayoutsGiveOpenALFormatsOrAreRefusedWithAReason)
{
    for (const WaveCase& item : waveCases()) {
        const std::string bytes = audiotest::wave(item.spec);
        SndDecodedSound sound;
        testing::internal::CaptureStdout();
        const bool loaded =
            audio::sndloadPCMData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), item.name, sound);
        // Closed before any assertion: a failing ASSERT leaves the test at once, and the capture
        // would otherwise stay open for the tests that follow.
        const std::string log = testing::internal::GetCapturedStdout();
        if (item.format == 0) {
            EXPECT_FALSE(loaded) << item.name;
            EXPECT_TRUE(sound.data.empty()) << item.name;
            // The name passed in has to appear in the message, since that is how a log reader
            // finds the bad file.
            EXPECT_NE(log.find(item.name), std::string::npos) << item.name << ": " << log;
            EXPECT_NE(log.find(item.why), std::string::npos) << item.name << ": " << log;
            continue;
        }
        ASSERT_TRUE(loaded) << item.name << ": " << log;
        EXPECT_EQ(sound.format, item.format) << item.name;
        EXPECT_EQ(sound.data.size(), item.size) << item.name;
        // No accepted row sets a rate, so this is the one WaveSpec starts with.
        EXPECT_EQ(sound.frequency, 22050) << item.name;
        EXPECT_EQ(sound.data.front(), '\x40') << item.name;
    }
}

TEST(SoundFileReaders, EveryCutOfAValidFileIsRefused)
{
    const std::string bytes = audiotest::toneWave(40, 2, 8000);
    // Starts with an empty vector, whose data() may be null, and stops one byte short of the whole
    // file, so a single missing byte must already be refused.
    for (size_t length = 0; length < bytes.size(); ++length) {
        // Exactly the cut, so a read past it is caught.
        const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        SndDecodedSound sound;
        testing::internal::CaptureStdout();
        const bool loaded = audio::sndloadPCMData(cut.data(), cut.size(), "cut", sound);
        // The text is not checked here; the call is needed to end the capture before the next
        // round starts one.
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(loaded) << "cut at " << length;
    }
}

TEST(SoundFileReaders, TheExtensionChoosesTheReader)
{
    testfiles::TempDir dir;
    // A 24-bit stereo frame takes 6 bytes, so this is 50 frames.
    WaveSpec deep = spec(2, 24, 6 * 50);
    const std::string wave24 = audiotest::wave(deep);
    const std::string wave16 = audiotest::toneWave(100, 1, 11025);
    struct Case {
        const char* file;
        // A reference to one of the two strings above, which outlive the table.
        const std::string& bytes;
        bool loads;
        ALenum format;
    };
    // Both readers turn 24-bit samples into 16-bit ones.
    const Case cases[] = {
        {"upper.WAV", wave16, true, AL_FORMAT_MONO16},
        {"upper24.WAV", wave24, true, AL_FORMAT_STEREO16},
        {"noextension", wave24, true, AL_FORMAT_STEREO16},
        {"deep.caf", wave24, true, AL_FORMAT_STEREO16},
        {"dotted.dir/noextension", wave16, true, AL_FORMAT_MONO16},
    };
    // Needed before the loop, whose last row writes a file into this directory. The dot in the
    // directory name must not be taken for the start of a file extension.
    std::filesystem::create_directory(dir.file("dotted.dir"));
    for (const Case& item : cases) {
        SndDecodedSound sound;
        testing::internal::CaptureStdout();
        const bool loaded = audio::sndloadAudioData(dir.write(item.file, item.bytes), sound);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, item.loads) << item.file;
        EXPECT_EQ(sound.format, item.format) << item.file;
    }
    // Loads the file the loop left behind once more to check its length: 50 stereo frames at two
    // bytes a sample are 200 bytes.
    SndDecodedSound converted;
    ASSERT_TRUE(audio::sndloadAudioData(dir.file("deep.caf"), converted));
    EXPECT_EQ(converted.data.size(), 50u * 4);
    EXPECT_EQ(converted.frequency, 22050);
}

// Effects in WAV files of 24- or 32-bit integers or of floats become 16-bit samples,
// the same ones the music player reads from the file: the full scale stays full, the
// rest is rounded to the nearest step.
TEST(SoundFileReaders, DeepWaveEffectsGiveTheSamplesMusicReads)
{
    struct Case {
        const char* name;
        uint16_t tag;
        uint16_t bits;
        uint16_t channels;
        bool extensible;
        // Samples as the file stores them, then the 16-bit ones expected.
        std::vector<int64_t> stored;
        // Each row fills either this list or the integer one and leaves the other empty, so only
        // one of the two writing loops below adds samples.
        std::vector<double> floats;
        std::vector<int16_t> expected;
    };
    // Integers are divided by 256 or 65536 and ties go to the even step: 0x80 is 0.5 and gives 0,
    // -0x180 is -1.5 and gives -2. 0x7FFFFF would round up to 32768 and is held at 32767. Floats
    // are scaled by 32768, so 0.75 gives 24576, and 2.0 and -3.0 stop at the limits. The lowest
    // 32-bit value is written as a subtraction because the literal 0x80000000 is unsigned and its
    // negation would stay positive.
    const Case cases[] = {
        {"24-bit mono", 1, 24, 1, false, {0x7FFFFF, -0x800000, 0x123456, 0x80, -0x180, 0}, {},
            {32767, -32768, 0x1234, 0, -2, 0}},
        {"24-bit stereo, extensible", 1, 24, 2, true, {0x400000, -0x400000, 0x7FFFFF, 1}, {},
            {16384, -16384, 32767, 0}},
        {"32-bit stereo", 1, 32, 2, false, {0x7FFFFFFF, -0x7FFFFFFF - 1, 0x12345678, -0x10000}, {},
            {32767, -32768, 0x1234, -1}},
        {"32-bit floats", 3, 32, 1, false, {}, {1.0, -1.0, 0.5, 2.0, -0.25}, {32767, -32768, 16384, 32767, -8192}},
        {"64-bit floats", 3, 64, 2, false, {}, {0.75, -0.5, -3.0, 0.0}, {24576, -16384, -32768, 0}},
    };
    testfiles::TempDir dir;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        WaveSpec deep;
        deep.tag = item.tag;
        deep.bits = item.bits;
        deep.channels = item.channels;
        deep.extensible = item.extensible;
        for (const int64_t value : item.stored) {
            // The cast keeps the two's complement bits, of which the low bits / 8 bytes are
            // stored: -0x180 in 24 bits becomes 80 FE FF.
            audiotest::putLE(deep.samples, static_cast<uint32_t>(value), item.bits / 8);
        }
        for (const double value : item.floats) {
            if (item.bits == 32) {
                const float single = static_cast<float>(value);
                deep.samples.append(reinterpret_cast<const char*>(&single), sizeof single);
            } else {
                deep.samples.append(reinterpret_cast<const char*>(&value), sizeof value);
            }
        }
        // The item is a reference into the array, so the pointer difference is its index and each
        // case gets its own file.
        const std::string path =
            dir.write(std::string("deep-") + std::to_string(&item - cases) + ".wav", audiotest::wave(deep));
        SndDecodedSound effect;
        ASSERT_TRUE(audio::sndloadAudioData(path, effect));
        EXPECT_EQ(effect.format, item.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16);
        EXPECT_EQ(effect.frequency, 22050);
        // Has to stop the test on a mismatch, because the memcpy below writes effect.data.size()
        // bytes into a vector sized from the expected list.
        ASSERT_EQ(effect.data.size(), item.expected.size() * 2);
        std::vector<int16_t> samples(item.expected.size());
        std::memcpy(samples.data(), effect.data.data(), effect.data.size());
        EXPECT_EQ(samples, item.expected);

        const std::unique_ptr<hostkit::AudioFileDecoder> music = hostkit::AudioFileDecoder::open(path);
        ASSERT_NE(music, nullptr);
        // Eight samples of spare room let a decoder that returns too much be noticed instead of
        // being cut off at the right length.
        std::vector<int16_t> played(item.expected.size() + 8);
        // The decoder counts in frames, the vector in samples: four stereo samples plus eight
        // spare ones make room for 6 frames.
        const int64_t frames = music->read(played.data(), static_cast<int64_t>(played.size()) / item.channels);
        played.resize(static_cast<size_t>(frames * item.channels));
        EXPECT_EQ(samples, played) << "the music player reads the same samples";
    }
}

TEST(SoundFileReaders, OtherFormatsBecomeSixteenBitPCMAtTheirOwnRate)
{
    testfiles::TempDir dir;
    const struct {
        const char* file;
        int format;
        int channels;
        int rate;
        // Compressed formats may pad to whole frames of their own.
        int slackFrames;
    } cases[] = {
        {"beijing.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, 2 * 1152},
        {"float.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1, 22050, 0},
        {"lossless.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 32000, 0},
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, 0},
    };
    for (const auto& item : cases) {
        // Half a second of sound, for example 22050 frames at 44100 Hz.
        const int frames = item.rate / 2;
        const std::string path = dir.file(item.file);
        ASSERT_TRUE(audiotest::encodeTone(path, item.format, frames, item.channels, item.rate)) << item.file;
        SndDecodedSound sound;
        ASSERT_TRUE(audio::sndloadAudioData(path, sound)) << item.file;
        EXPECT_EQ(sound.format, item.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16) << item.file;
        EXPECT_EQ(sound.frequency, item.rate) << item.file;
        const size_t frameBytes = 2u * static_cast<size_t>(item.channels);
        EXPECT_EQ(sound.data.size() % frameBytes, 0u) << item.file;
        const auto decodedFrames = static_cast<int>(sound.data.size() / frameBytes);
        EXPECT_GE(decodedFrames, frames - item.slackFrames) << item.file;
        EXPECT_LE(decodedFrames, frames + item.slackFrames) << item.file;
        int peak = 0;
        const auto* samples = reinterpret_cast<const int16_t*>(sound.data.data());
        for (size_t i = 0; i < sound.data.size() / 2; ++i) {
            // Widened to int first, as the absolute value of -32768 does not fit in 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        }
        // A range rather than one value, because lossy formats shift the peak a little. It still
        // catches silence, wrongly scaled floats and clipping.
        EXPECT_GT(peak, 9000) << item.file;
        EXPECT_LT(peak, 15000) << item.file;
    }
}

TEST(SoundFileReaders, UnreadableFilesAreRefusedWithTheirName)
{
    testfiles::TempDir dir;
    // The reason depends on the reader: a missing .wav cannot be opened, while a missing .ogg is
    // reported by the decoder. A directory counts as a file that cannot be opened. The repeated
    // 0x17 bytes contain no 0xFF, with which an MPEG frame header would have to begin.
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {dir.file("missing.wav"), "cannot be opened"},
        {dir.path(), "cannot be opened"},
        {dir.write("garbage.mp3", std::string(4000, '\x17')), "decoder cannot read"},
        {dir.file("missing.ogg"), "decoder cannot read"},
    };
    for (const auto& item : cases) {
        SndDecodedSound sound;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(audio::sndloadAudioData(item.path, sound)) << item.path;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(item.path), std::string::npos) << log;
        EXPECT_NE(log.find(item.why), std::string::npos) << log;
    }
}

} // namespace
