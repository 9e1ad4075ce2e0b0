/*
 * Connects the shared property modifier to a sound source's gain: values are written and read
 * there, and stopping goes to the source.
 */
#include "engine/audio/ios/SndSoundSourceFader.h"

namespace audio {

void SndSoundSourceFader::_setTargetProperty(float value)
{
    typedTarget()->setGain(value);
}

float SndSoundSourceFader::_getTargetProperty()
{
    return typedTarget()->gain();
}

void SndSoundSourceFader::_stopTarget()
{
    typedTarget()->stop();
}

} // namespace audio
