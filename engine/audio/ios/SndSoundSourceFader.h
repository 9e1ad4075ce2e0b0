#pragma once

#include "engine/audio/ios/SndSoundSource.h"
#include "engine/audio/ios/SndTargetModifier.h"

namespace audio {

// Fades the gain of a sound source.
class SndSoundSourceFader : public SndTargetModifier<SndSoundSource, SndSoundSourceFader> {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    // Stops the source.
    void _stopTarget() override;
};

} // namespace audio
