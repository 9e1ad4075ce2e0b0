#pragma once

#include "engine/audio/ios/SndSoundSource.h"
#include "engine/audio/ios/SndTargetModifier.h"

namespace audio {

// Moves a sound source between left (-1) and right (1).
class SndSoundSourcePanner : public SndTargetModifier<SndSoundSource, SndSoundSourcePanner> {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    // Stops the source.
    void _stopTarget() override;
};

} // namespace audio
