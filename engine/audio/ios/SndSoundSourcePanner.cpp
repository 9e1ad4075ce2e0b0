/*
 * Connects the shared property modifier to a sound source's pan, while its stop request halts the
 * source itself.
 */
#include "engine/audio/ios/SndSoundSourcePanner.h"

namespace audio {

void SndSoundSourcePanner::_setTargetProperty(float value)
{
    typedTarget()->setPan(value);
}

float SndSoundSourcePanner::_getTargetProperty()
{
    return typedTarget()->pan();
}

void SndSoundSourcePanner::_stopTarget()
{
    typedTarget()->stop();
}

} // namespace audio
