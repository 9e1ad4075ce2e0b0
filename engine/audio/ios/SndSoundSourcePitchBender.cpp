/*
 * Connects the shared property modifier to a sound source's pitch, while its stop request ends
 * playback of that source.
 */
#include "engine/audio/ios/SndSoundSourcePitchBender.h"

namespace audio {

void SndSoundSourcePitchBender::_setTargetProperty(float value)
{
    typedTarget()->setPitch(value);
}

float SndSoundSourcePitchBender::_getTargetProperty()
{
    return typedTarget()->pitch();
}

void SndSoundSourcePitchBender::_stopTarget()
{
    typedTarget()->stop();
}

} // namespace audio
