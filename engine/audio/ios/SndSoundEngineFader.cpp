/*
 * Passes the modifier's reads, writes and stop straight to the engine, so no gain value is kept
 * here.
 */
#include "engine/audio/ios/SndSoundEngineFader.h"

namespace audio {

void SndSoundEngineFader::_setTargetProperty(float value)
{
    typedTarget()->setMasterGain(value);
}

float SndSoundEngineFader::_getTargetProperty()
{
    return typedTarget()->masterGain();
}

void SndSoundEngineFader::_stopTarget()
{
    typedTarget()->stopAllSounds();
}

} // namespace audio
