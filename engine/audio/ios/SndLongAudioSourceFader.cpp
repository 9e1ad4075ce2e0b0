/*
 * Ties the generic fade to a long source's volume: values go through setVolume, and stopping means
 * pausing.
 */
#include "engine/audio/ios/SndLongAudioSourceFader.h"

namespace audio {

void SndLongAudioSourceFader::_setTargetProperty(float value)
{
    typedTarget()->setVolume(value);
}

float SndLongAudioSourceFader::_getTargetProperty()
{
    return typedTarget()->volume();
}

void SndLongAudioSourceFader::_stopTarget()
{
    typedTarget()->pause();
}

} // namespace audio
