#pragma once

#include "engine/core/Ref.h"

namespace audio {

// An audio object with a mute and an enable switch, so that groups of them can be
// switched together (SndAudioInterruptTargetGroup).
class SndAudioInterruptProtocol : public engine::Ref {
public:
    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};

} // namespace audio
