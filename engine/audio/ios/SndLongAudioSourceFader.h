#pragma once

#include "engine/audio/ios/SndLongAudioSource.h"
#include "engine/audio/ios/SndTargetModifier.h"

namespace audio {

// Fades the volume of a long source (music).
class SndLongAudioSourceFader : public SndTargetModifier<SndLongAudioSource, SndLongAudioSourceFader> {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    // Pauses the source, so it can be resumed.
    void _stopTarget() override;
};

} // namespace audio
