#pragma once

namespace audio {

class SndLongAudioSource;

// Told about a long source; both calls are optional and come on the main thread.
class SndLongAudioSourceDelegate {
public:
    virtual ~SndLongAudioSourceDelegate() = default;
    // The file played to its end (after its loops).
    virtual void sndAudioSourceDidFinishPlaying(SndLongAudioSource* source) { (void)source; }
    // The source opened another file.
    virtual void sndAudioSourceFileDidChange(SndLongAudioSource* source) { (void)source; }
};

} // namespace audio
