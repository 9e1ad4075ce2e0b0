#pragma once

#include "engine/audio/ios/SndSoundEngine.h"
#include "engine/audio/ios/SndTargetModifier.h"

namespace audio {

// Fades the master gain of a sound engine.
class SndSoundEngineFader : public SndTargetModifier<SndSoundEngine, SndSoundEngineFader> {
protected:
    void _setTargetProperty(float value) override;
    float _getTargetProperty() override;
    // Stops every sound of the engine.
    void _stopTarget() override;
};

} // namespace audio
