#pragma once

#include "engine/core/Color3B.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

// Tints the target to a colour. Eased times beyond 0..1 saturate each channel.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);

    bool initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);

    TintTo* clone() const override;
    // An absolute colour has no way back.
    TintTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    TintTo() = default;

    Color3B _to;
    Color3B _from;
};

} // namespace engine
