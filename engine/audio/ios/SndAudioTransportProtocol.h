#pragma once

namespace audio {

// Transport of something that plays; each answers whether it worked.
class SndAudioTransportProtocol {
public:
    virtual ~SndAudioTransportProtocol() = default;
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;
};

} // namespace audio
