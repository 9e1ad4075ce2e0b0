/*
 * Supplies the easing that the key-frame kinds share. A subclass builds its plain tween in
 * getAction and passes it to getEasingAction, which wraps it in the ease that _easingType selects:
 * a Bezier curve shaped by _easingParameter, one of the factories in the table, or none. Both
 * fields are read while the action is being built, so they have to be set before getAction is
 * called; changing them later does not affect a tween already handed out.
 */
#include "engine/editor-data/ActionFrame.h"

#include "engine/core/Log.h"
#include "engine/scene/EaseBackIn.h"
#include "engine/scene/EaseBackInOut.h"
#include "engine/scene/EaseBackOut.h"
#include "engine/scene/EaseBezierAction.h"
#include "engine/scene/EaseBounceIn.h"
#include "engine/scene/EaseBounceInOut.h"
#include "engine/scene/EaseBounceOut.h"
#include "engine/scene/EaseCircleActionIn.h"
#include "engine/scene/EaseCircleActionInOut.h"
#include "engine/scene/EaseCircleActionOut.h"
#include "engine/scene/EaseCubicActionIn.h"
#include "engine/scene/EaseCubicActionInOut.h"
#include "engine/scene/EaseCubicActionOut.h"
#include "engine/scene/EaseElasticIn.h"
#include "engine/scene/EaseElasticInOut.h"
#include "engine/scene/EaseElasticOut.h"
#include "engine/scene/EaseExponentialIn.h"
#include "engine/scene/EaseExponentialInOut.h"
#include "engine/scene/EaseExponentialOut.h"
#include "engine/scene/EaseQuadraticActionIn.h"
#include "engine/scene/EaseQuadraticActionInOut.h"
#include "engine/scene/EaseQuadraticActionOut.h"
#include "engine/scene/EaseQuarticActionIn.h"
#include "engine/scene/EaseQuarticActionInOut.h"
#include "engine/scene/EaseQuarticActionOut.h"
#include "engine/scene/EaseQuinticActionIn.h"
#include "engine/scene/EaseQuinticActionInOut.h"
#include "engine/scene/EaseQuinticActionOut.h"
#include "engine/scene/EaseSineIn.h"
#include "engine/scene/EaseSineInOut.h"
#include "engine/scene/EaseSineOut.h"
#include "engine/scene/EasingCurves.h"

namespace editor {

namespace {

using engine::ActionInterval;
using MakeEase = ActionInterval* (*)(ActionInterval*);

// One period for the three elastic types: the table's factories receive only the action, so a
// frame's own easing parameters reach the Bezier curve alone.
constexpr float kElasticPeriod = engine::EasingCurves::kDefaultElasticPeriod;

// Tween types 1 to 30, in file order: in, out and in-out of each curve.
const MakeEase kEases[] = {
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseSineIn::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseSineOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseSineInOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseQuadraticActionIn::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseQuadraticActionOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseQuadraticActionInOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseCubicActionIn::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseCubicActionOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseCubicActionInOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseQuarticActionIn::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseQuarticActionOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseQuarticActionInOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseQuinticActionIn::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseQuinticActionOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseQuinticActionInOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseExponentialIn::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseExponentialOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseExponentialInOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseCircleActionIn::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseCircleActionOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseCircleActionInOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseElasticIn::create(a, kElasticPeriod); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseElasticOut::create(a, kElasticPeriod); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseElasticInOut::create(a, kElasticPeriod); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseBackIn::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseBackOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseBackInOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseBounceIn::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseBounceOut::create(a); },
    [](ActionInterval* a) -> ActionInterval* { return engine::EaseBounceInOut::create(a); },
};
// Taken from the table, so an entry appended at the end also widens the range that getEasingAction
// accepts. Inserting or reordering entries would give existing tween types a different ease.
constexpr int kEaseCount = static_cast<int>(sizeof(kEases) / sizeof(kEases[0]));

} // namespace

// Reached when a frame kind does not override this overload. The result is null, so a caller has
// to check it before running the action.
engine::ActionInterval* ActionFrame::getAction(float /*duration*/)
{
    engine::log("Need a definition of <getAction> for ActionFrame");
    return nullptr;
}

// Drops the previous frame and calls the virtual overload above, so a kind that overrides only
// that one, as ActionFadeFrame does, answers both calls. A kind whose tween depends on the frame
// it comes from has to override this one.
engine::ActionInterval* ActionFrame::getAction(float duration, ActionFrame* /*srcFrame*/)
{
    return getAction(duration);
}

// Stores the list whatever its length. The count is checked in getEasingAction, once the tween
// type is known, so type and parameters may be set in either order.
void ActionFrame::setEasingParameter(const std::vector<float>& parameter)
{
    _easingParameter = parameter;
}

engine::ActionInterval* ActionFrame::getEasingAction(engine::ActionInterval* action)
{
    // Tested before anything else, so that no ease is created around a missing action.
    if (action == nullptr) {
        return nullptr;
    }
    // Handled apart from the table, because -1 is no valid position in it and this ease alone
    // needs parameters from the frame.
    if (_easingType == kBezierTweenType) {
        // With three values the read of index 3 below would run past the end. A longer list
        // passes, and only its first four values are used.
        if (static_cast<int>(_easingParameter.size()) < kBezierParameterCount) {
            // The curve would read parameters that are not there: the tween stays linear.
            engine::log("ActionFrame: frame %d eases along a Bezier curve with %d of its %d parameters; "
                        "it is not eased",
                _frameIndex, static_cast<int>(_easingParameter.size()), kBezierParameterCount);
            return action;
        }
        engine::EaseBezierAction* ease = engine::EaseBezierAction::create(action);
        ease->setBezierParameters(_easingParameter[0], _easingParameter[1], _easingParameter[2], _easingParameter[3]);
        return ease;
    }
    if (_easingType >= 1 && _easingType <= kEaseCount) {
        // Types count from 1 and the table from 0: type 1 takes entry 0 (EaseSineIn), type 22
        // entry 21 (EaseElasticIn) and type 30 entry 29 (EaseBounceInOut).
        return kEases[_easingType - 1](action);
    }
    // Type 0, the default, and values with no entry, such as 31 or -2, end here without a log
    // message; the tween is returned as it came.
    return action;
}

} // namespace editor
