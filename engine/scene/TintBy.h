#pragma once

#include <cstdint>

#include "engine/core/Color3B.h"
#include "engine/scene/ActionInterval.h"

namespace engine {

// Shifts the target's colour by signed amounts per channel; channels saturate at 0 and 255.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

    bool initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    TintBy() = default;

    int16_t _deltaR = 0;
    int16_t _deltaG = 0;
    int16_t _deltaB = 0;
    Color3B _from;
};

} // namespace engine
