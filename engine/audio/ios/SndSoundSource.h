#pragma once

#include <AL/al.h>

#include "engine/audio/ios/SndAudioInterruptProtocol.h"
#include "engine/audio/ios/SndAudioTransportProtocol.h"

namespace audio {

class SndSoundEngine;

// One OpenAL source handed out for direct control (SndSoundEngine::soundSourceForSound).
// While the object lives the engine does not take its source for other sounds. It
// keeps its engine alive. Every setter and query keeps the OpenAL error it caused in
// lastError.
class SndSoundSource : public SndAudioInterruptProtocol, public SndAudioTransportProtocol {
public:
    // Not autoreleased: the engine hands it out once it is attached.
    static SndSoundSource* create(ALuint sourceId, int sourceIndex, SndSoundEngine* soundEngine);

    ~SndSoundSource() override;

    void setPitch(float pitch);
    float pitch();
    // AL_POSITION (pan, 0, 0).
    void setPan(float pan);
    float pan();
    // While muted the value is kept for unmuting.
    void setGain(float gain);
    float gain();
    void setLooping(bool looping);
    bool looping();
    bool isPlaying();

    // Refused while disabled.
    bool play() override;
    bool pause() override;
    bool stop() override;
    bool rewind() override;

    // The buffer id attached; setting attaches another buffer through the engine.
    int soundId() const { return _soundId; }
    void setSoundId(int soundId);
    float durationInSeconds();

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    // Disabling stops the source.
    void setEnabled(bool enabled) override;

    ALenum lastError() const { return _lastError; }
    ALuint sourceId() const { return _sourceId; }
    int sourceIndex() const { return _sourceIndex; }

    // For SndSoundEngine, once the buffer is attached.
    void _setAttachedSoundId(int soundId) { _soundId = soundId; }

private:
    SndSoundSource() = default;
    bool init(ALuint sourceId, int sourceIndex, SndSoundEngine* soundEngine);
    // Keeps the error of the call just made; true when there was none.
    bool keepError();

    ALuint _sourceId = 0;
    int _sourceIndex = 0;
    SndSoundEngine* _engine = nullptr; // retained
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    bool _enabled = true;
    bool _mute = false;
    ALenum _lastError = AL_NO_ERROR;
};

} // namespace audio
