/*
 * Builds the action sequence for one flying coin: a random burst, a short fall, then a flight that
 * shrinks the coin on the way.
 */
#include "game/ActionManage.h"

#include "engine/scene/DelayTime.h"
#include "engine/scene/EaseIn.h"
#include "engine/scene/EaseOut.h"
#include "engine/scene/MoveBy.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Spawn.h"
#include "game/GameRandom.h"

namespace {

const float kShrinkDelay = 0.3f;
const float kShrinkSeconds = 0.3f;
const float kShrunkScale = 0.5f;

// Tenths of a second: base plus one of `choices` steps.
float tenths(int draw, int choices, int base)
{
    // With choices 3 and base 5, a draw of 7 gives 7 % 3 + 5 = 6, so 0.6 seconds.
    return static_cast<float>(draw % choices + base) / 10.0f;
}

} // namespace

engine::Sequence* ActionManage::coinFlight(const engine::Vec2& from, const engine::Vec2& to,
    engine::FiniteTimeAction* arrived)
{
    // A draw of 250 gives 250 % 200 - 100 = -50. Each draw has its own statement, which fixes
    // their order for a given random sequence.
    const int dx = gameRand() % 200 - 100;
    const int dy = gameRand() % 200 - 100;
    const float burstSeconds = tenths(gameRand(), 3, 5);
    const float dropSeconds = tenths(gameRand(), 3, 2);
    const float flightSeconds = tenths(gameRand(), 4, 5);
    const int drop = gameRand() % 20;

    const engine::Vec2 burstPoint(from.x + static_cast<float>(dx), from.y + static_cast<float>(dy));
    engine::FiniteTimeAction* burst = engine::EaseOut::create(engine::MoveTo::create(burstSeconds, burstPoint),
        burstSeconds);
    engine::FiniteTimeAction* fall = engine::MoveBy::create(dropSeconds, engine::Vec2(0.0f, -static_cast<float>(drop)));
    // The move takes 0.5 to 0.8 s and the shrink 0.6 s in all. The spawn lasts as long as the
    // longer one, so arrived never runs before the shrink is done.
    engine::FiniteTimeAction* flight = engine::Spawn::create(
        engine::EaseIn::create(engine::MoveTo::create(flightSeconds, to), flightSeconds),
        engine::Sequence::create(engine::DelayTime::create(kShrinkDelay),
            engine::ScaleTo::create(kShrinkSeconds, kShrunkScale), nullptr),
        nullptr);
    // A null arrived ends the argument list early, leaving three steps.
    return engine::Sequence::create(burst, fall, flight, arrived, nullptr);
}
