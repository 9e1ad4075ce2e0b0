#include "hostkit/AudioFileDecoder.h"

#include <algorithm>
#include <cmath>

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
    SF_INFO info{};
    SNDFILE* file = sndfile->open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        hostkit::log("hostkit: cannot decode sound file %s: %s", path.c_str(), sndfile->strerror(nullptr));
        return nullptr;
    }
    std::unique_ptr<AudioFileDecoder> decoder(new AudioFileDecoder());
    decoder->_sndfile = sndfile;
    decoder->_file.reset(file);
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        hostkit::log("hostkit: sound file %s has %d channels at %d Hz; refused", path.c_str(), info.channels,
            info.samplerate);
        return nullptr;
    }
    decoder->_path = path;
    decoder->_channels = info.channels;
    decoder->_sampleRate = info.samplerate;
    decoder->_frames = info.frames;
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
        if (count < 0 || _sndfile->error(_file.get()) != SF_ERR_NO_ERROR) {
            hostkit::log("hostkit: reading sound file %s failed: %s", _path.c_str(), _sndfile->strerror(_file.get()));
            return -1;
        }
        return 0;
    }
    const size_t samples = static_cast<size_t>(count * _channels);
    for (size_t i = 0; i < samples; ++i) {
        const float scaled = std::nearbyint(_floats[i] * 32768.0f);
        out[i] = static_cast<int16_t>(std::min(std::max(scaled, -32768.0f), 32767.0f));
    }
    return count;
}

bool AudioFileDecoder::seek(int64_t frame)
{
    const int64_t target = std::min(std::max<int64_t>(frame, 0), _frames);
    return _sndfile->seek(_file.get(), target, SEEK_SET) == target;
}

} // namespace hostkit
