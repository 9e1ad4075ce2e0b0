/*
 * Implements the arithmetic on poses: copying one, taking the difference between two, and
 * converting colours. Colour channels are held as ints because a difference can be negative, and
 * they are clamped only when getColor turns them into bytes.
 */
#include "engine/editor-data/BaseData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace editor {

namespace {

constexpr float kTwoPi = 6.2831855f;

// Skew differences beyond half a turn are taken the short way round.
float limitToHalfTurn(float skew)
{
    // Corrects by one full turn at most: 3.5 radians becomes about -2.783.
    if (skew > M_PI) {
        return skew - kTwoPi;
    }
    if (skew < -M_PI) {
        return skew + kTwoPi;
    }
    return skew;
}

uint8_t channel(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

void BaseData::copy(const BaseData* node)
{
    if (node == nullptr || node == this) {
        return;
    }
    x = node->x;
    y = node->y;
    zOrder = node->zOrder;
    skewX = node->skewX;
    skewY = node->skewY;
    scaleX = node->scaleX;
    scaleY = node->scaleY;
    tweenRotate = node->tweenRotate;
    isUseColorInfo = node->isUseColorInfo;
    a = node->a;
    r = node->r;
    g = node->g;
    b = node->b;
}

// zOrder and tweenRotate are left as they were, since only the fields that blend are subtracted.
void BaseData::subtract(const BaseData* from, const BaseData* to, bool limit)
{
    x = to->x - from->x;
    y = to->y - from->y;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;

    // Once set on this record, the flag stays set through later calls.
    if (isUseColorInfo || from->isUseColorInfo || to->isUseColorInfo) {
        a = to->a - from->a;
        r = to->r - from->r;
        g = to->g - from->g;
        b = to->b - from->b;
        isUseColorInfo = true;
    } else {
        a = r = g = b = 0;
        isUseColorInfo = false;
    }

    if (limit) {
        skewX = limitToHalfTurn(skewX);
        skewY = limitToHalfTurn(skewY);
    }
    // Added after the limit, which would otherwise take a full turn off again. The opposite signs
    // keep it a pure rotation.
    if (to->tweenRotate != 0.0f) {
        const double turns = to->tweenRotate * M_PI * 2.0;
        skewX = static_cast<float>(skewX + turns);
        skewY = static_cast<float>(skewY - turns);
    }
}

void BaseData::setColor(const engine::Color4B& color)
{
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

engine::Color4B BaseData::getColor()
{
    return engine::Color4B(channel(r), channel(g), channel(b), channel(a));
}

} // namespace editor
