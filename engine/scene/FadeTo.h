#pragma once

#include <cstdint>

#include "engine/scene/ActionInterval.h"

namespace engine {

// Fades the target's opacity to a value. Eased times beyond 0..1 saturate at 0 and 255.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);

    bool initWithDuration(float duration, uint8_t opacity);

    ~FadeTo() override;
    uint8_t getFromOpacity() const { return _fromOpacity; }
    // Links a fade to the one it reverses; retained, so the reverse can start after
    // the original is gone.
    void setReverseAction(FadeTo* action);

    FadeTo* clone() const override;
    // An absolute opacity has no way back.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    FadeTo() = default;

    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
    FadeTo* _reverseAction = nullptr;
};

} // namespace engine
