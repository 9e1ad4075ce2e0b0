/*
 * Decodes a sound file, from disk or from memory, into 16-bit samples through libsndfile. Both
 * ways of opening end in adopt, which checks the layout and fills in the decoder; after that, read
 * and seek work on the one open handle and share its position. Samples pass through a float buffer
 * that is kept between reads.
 */
#include "hostkit/AudioFileDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "hostkit/HostLog.h"
#include "hostkit/SndfileLibrary.h"

namespace hostkit {

void AudioFileDecoder::Closer::operator()(sf_private_tag* file) const
{
    // A file was opened, so the library is loaded.
    SndfileLibrary::get()->close(file);
}

std::unique_ptr<AudioFileDecoder> AudioFileDecoder::open(const std::string& path)
{
    const SndfileLibrary* sndfile = SndfileLibrary::get();
    if (sndfile == nullptr) {
        hostkit::log("hostkit: cannot decode sound file %s: no libsndfile", path.c_str());
        return nullptr;
    }
    // libsndfile expects the format field to be zero when it opens a file for reading, except for
    // raw data.
    SF_INFO info{};
    SNDFILE* file = sndfile->open(path.c_str(), SFM_READ, &info);
    return adopt(std::unique_ptr<AudioFileDecoder>(new AudioFileDecoder()), file, path, info.channels, info.samplerate,
        info.frames);
}

std::unique_ptr<AudioFileDecoder> AudioFileDecoder::openMemory(const unsigned char* bytes, size_t size,
    const std::string& name)
{
    const SndfileLibrary* sndfile = SndfileLibrary::get();
    if (sndfile == nullptr) {
        hostkit::log("hostkit: cannot decode sound file %s: no libsndfile", name.c_str());
        return nullptr;
    }
    std::unique_ptr<AudioFileDecoder> decoder(new AudioFileDecoder());
    // libsndfile keeps a pointer to this source for as long as the file is open. It has its own
    // allocation, so its address stays the same when ownership of the decoder moves.
    decoder->_memory = std::make_unique<MemorySource>();
    decoder->_memory->bytes = bytes;
    decoder->_memory->size = bytes != nullptr ? static_cast<int64_t>(size) : 0;
    // The callbacks stand in the order SF_VIRTUAL_IO declares them: length, seek, read, write,
    // tell. They capture nothing and get their state from the user pointer, so one table serves
    // every decoder. Write reports 0 bytes because the source is read-only.
    static SF_VIRTUAL_IO io = {
        [](void* source) -> sf_count_t { return static_cast<MemorySource*>(source)->size; },
        [](sf_count_t offset, int whence, void* handle) -> sf_count_t {
            auto* source = static_cast<MemorySource*>(handle);
            const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source->offset : source->size;
            const int64_t target = base + offset;
            // The end itself is a valid position. With 100 bytes and offset 40, SEEK_CUR by 10
            // gives 50, while SEEK_END by 1 gives 101 and is refused with the offset still at 40.
            if (target < 0 || target > source->size) {
                return -1;
            }
            source->offset = target;
            return target;
        },
        [](void* out, sf_count_t count, void* handle) -> sf_count_t {
            auto* source = static_cast<MemorySource*>(handle);
            // A read across the end is cut short: at offset 90 of 100 bytes, a request for 32
            // gives 10 and the next one 0.
            const int64_t length = std::max<int64_t>(0, std::min<int64_t>(count, source->size - source->offset));
            if (length > 0) {
                std::memcpy(out, source->bytes + source->offset, static_cast<size_t>(length));
                source->offset += length;
            }
            return length;
        },
        [](const void*, sf_count_t, void*) -> sf_count_t { return 0; },
        [](void* source) -> sf_count_t { return static_cast<MemorySource*>(source)->offset; },
    };
    SF_INFO info{};
    SNDFILE* file = sndfile->openVirtual(&io, SFM_READ, &info, decoder->_memory.get());
    return adopt(std::move(decoder), file, name, info.channels, info.samplerate, info.frames);
}

std::unique_ptr<AudioFileDecoder> AudioFileDecoder::adopt(std::unique_ptr<AudioFileDecoder> decoder,
    sf_private_tag* file, const std::string& name, int channels, int sampleRate, int64_t frames)
{
    const SndfileLibrary* sndfile = SndfileLibrary::get();
    if (file == nullptr) {
        // With no handle to ask, strerror(nullptr) gives the reason for the latest failed open.
        hostkit::log("hostkit: cannot decode sound file %s: %s", name.c_str(), sndfile->strerror(nullptr));
        return nullptr;
    }
    decoder->_sndfile = sndfile;
    // The decoder owns the handle before the layout is checked, so a refused file is closed when
    // the decoder is destroyed on return.
    decoder->_file.reset(file);
    if (channels <= 0 || sampleRate <= 0 || frames < 0) {
        hostkit::log("hostkit: sound file %s has %d channels at %d Hz; refused", name.c_str(), channels, sampleRate);
        return nullptr;
    }
    decoder->_path = name;
    decoder->_channels = channels;
    decoder->_sampleRate = sampleRate;
    decoder->_frames = frames;
    return decoder;
}

AudioFileDecoder::~AudioFileDecoder() = default;

int64_t AudioFileDecoder::read(int16_t* out, int64_t frames)
{
    if (frames <= 0) {
        return 0;
    }
    // Read as normalised floats, whatever the file holds: libsndfile would truncate
    // floating-point files read as shorts, or scale them to their own peak.
    _floats.resize(static_cast<size_t>(frames * _channels));
    const sf_count_t count = _sndfile->readfFloat(_file.get(), _floats.data(), frames);
    if (count <= 0) {
        // A count of 0 can mean the end or a failure; the handle's error state tells them apart.
        if (count < 0 || _sndfile->error(_file.get()) != SF_ERR_NO_ERROR) {
            hostkit::log("hostkit: reading sound file %s failed: %s", _path.c_str(), _sndfile->strerror(_file.get()));
            return -1;
        }
        return 0;
    }
    const size_t samples = static_cast<size_t>(count * _channels);
    for (size_t i = 0; i < samples; ++i) {
        // Full scale is 32768, one more than the largest positive sample, hence the clamp: 0.5
        // becomes 16384, -1.0 becomes -32768, and 1.0 becomes 32768 and is cut to 32767.
        const float scaled = std::nearbyint(_floats[i] * 32768.0f);
        out[i] = static_cast<int16_t>(std::min(std::max(scaled, -32768.0f), 32767.0f));
    }
    return count;
}

bool AudioFileDecoder::seek(int64_t frame)
{
    // Seeking to the frame count is allowed and leaves the decoder at the end. libsndfile answers
    // -1 on failure, which never equals a clamped target.
    const int64_t target = std::min(std::max<int64_t>(frame, 0), _frames);
    return _sndfile->seek(_file.get(), target, SEEK_SET) == target;
}

} // namespace hostkit
