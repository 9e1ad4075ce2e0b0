/*
 * Wraps one OpenAL source, setting and reading its properties by source name and driving its
 * playback. Property values live in OpenAL rather than here, except the gain while muted, which is
 * held in a field until unmuting. Calls that reach OpenAL finish by storing the error state for
 * later inspection. The engine is retained from init to destruction, since attaching buffers and
 * looking up durations go through it.
 */
#include "engine/audio/ios/SndSoundSource.h"

#include <AL/alc.h>

#include "engine/audio/ios/SndSoundEngine.h"
#include "engine/audio/ios/SndTypes.h"
#include "hostkit/NotificationCenter.h"

namespace audio {

SndSoundSource* SndSoundSource::create(ALuint sourceId, int sourceIndex, SndSoundEngine* soundEngine)
{
    SndSoundSource* source = new SndSoundSource();
    if (!source->init(sourceId, sourceIndex, soundEngine)) {
        delete source;
        return nullptr;
    }
    return source;
}

bool SndSoundSource::init(ALuint sourceId, int sourceIndex, SndSoundEngine* soundEngine)
{
    if (soundEngine == nullptr) {
        return false;
    }
    _sourceId = sourceId;
    _sourceIndex = sourceIndex;
    _engine = soundEngine;
    // Keeps the engine alive for the destructor's callback.
    _engine->retain();
    _enabled = true;
    _mute = false;
    // Needs the source id set and mute cleared first, because a muted gain() would return the
    // field itself.
    _preMuteGain = gain();
    return true;
}

SndSoundSource::~SndSoundSource()
{
    if (_engine != nullptr) {
        // Must come before the release, which may drop the last reference to the engine.
        _engine->_soundSourcePreRelease(this);
        _engine->release();
    }
}

bool SndSoundSource::keepError()
{
    // alGetError also clears the flag, so the code is kept here for later readers.
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

void SndSoundSource::setPitch(float pitch)
{
    alSourcef(_sourceId, AL_PITCH, pitch);
    keepError();
}

float SndSoundSource::pitch()
{
    ALfloat pitch = 1.0f;
    alGetSourcef(_sourceId, AL_PITCH, &pitch);
    keepError();
    return pitch;
}

void SndSoundSource::setPan(float pan)
{
    alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    keepError();
}

float SndSoundSource::pan()
{
    ALfloat position[3] = {0.0f, 0.0f, 0.0f};
    alGetSourcefv(_sourceId, AL_POSITION, position);
    keepError();
    return position[0];
}

void SndSoundSource::setGain(float gain)
{
    if (_mute) {
        _preMuteGain = gain;
        return;
    }
    alSourcef(_sourceId, AL_GAIN, gain);
    keepError();
}

float SndSoundSource::gain()
{
    if (_mute) {
        return _preMuteGain;
    }
    ALfloat gain = 1.0f;
    alGetSourcef(_sourceId, AL_GAIN, &gain);
    keepError();
    return gain;
}

void SndSoundSource::setLooping(bool looping)
{
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    keepError();
}

bool SndSoundSource::looping()
{
    ALint looping = AL_FALSE;
    alGetSourcei(_sourceId, AL_LOOPING, &looping);
    keepError();
    return looping == AL_TRUE;
}

bool SndSoundSource::isPlaying()
{
    ALint state = AL_STOPPED;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    keepError();
    return state == AL_PLAYING;
}

bool SndSoundSource::play()
{
    if (!_enabled) {
        return false;
    }
    // Drops any error left by an earlier call, which would otherwise make a successful start look
    // failed.
    alGetError();
    alSourcePlay(_sourceId);
    if (keepError()) {
        return true;
    }
    if (alcGetCurrentContext() == nullptr) {
        hostkit::NotificationCenter::defaultCenter().post(kSndN_BadAlContext);
    }
    return false;
}

bool SndSoundSource::pause()
{
    alSourcePause(_sourceId);
    return keepError();
}

bool SndSoundSource::stop()
{
    alSourceStop(_sourceId);
    return keepError();
}

bool SndSoundSource::rewind()
{
    alSourceRewind(_sourceId);
    return keepError();
}

void SndSoundSource::setSoundId(int soundId)
{
    if (soundId != _soundId) {
        _engine->_soundSourceAttachToBuffer(this, soundId);
    }
}

float SndSoundSource::durationInSeconds()
{
    return _engine->bufferDurationInSeconds(_soundId);
}

void SndSoundSource::setMute(bool mute)
{
    if (mute == _mute) {
        return;
    }
    if (mute) {
        // Order matters: setGain reaches OpenAL only while unmuted. From gain 0.8, muting saves
        // 0.8 and writes 0; setGain(0.5) then changes just the saved value, and unmuting writes
        // 0.5.
        _preMuteGain = gain();
        setGain(0.0f);
        _mute = true;
    } else {
        _mute = false;
        setGain(_preMuteGain);
    }
}

void SndSoundSource::setEnabled(bool enabled)
{
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    // Enabling again does not restart the sound; play() must be called.
    if (!enabled) {
        stop();
    }
}

} // namespace audio
