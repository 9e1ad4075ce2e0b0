#pragma once

#include "engine/audio/ios/SndAudioInterruptProtocol.h"
#include "engine/core/Vector.h"

namespace audio {

// Audio objects switched together: a mute or enable change of the group reaches every
// member in order. Members are retained; groups nest.
class SndAudioInterruptTargetGroup : public SndAudioInterruptProtocol {
public:
    // Autoreleased.
    static SndAudioInterruptTargetGroup* create();

    // The new member takes the group's mute and enable values first.
    void addAudioInterruptTarget(SndAudioInterruptProtocol* target);
    // That very object.
    void removeAudioInterruptTarget(SndAudioInterruptProtocol* target);
    const engine::Vector<SndAudioInterruptProtocol*>& children() const { return _children; }

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

private:
    SndAudioInterruptTargetGroup() = default;
    bool init();

    engine::Vector<SndAudioInterruptProtocol*> _children;
    bool _mute = false;
    bool _enabled = true;
};

} // namespace audio
