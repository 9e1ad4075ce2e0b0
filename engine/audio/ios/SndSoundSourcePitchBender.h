#pragma once

#include "engine/audio/ios/SndSoundSource.h"
#include "engine/audio/ios/SndTargetModifier.h"

namespace audio {

// Bends the pitch of a sound source.
class SndSoundSourcePitchBender : public SndTargetModifier<SndSoundSource, SndSoundSourcePitchBender> {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    // Stops the source.
    void _stopTarget() override;
};

} // namespace audio
