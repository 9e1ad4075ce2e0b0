/*
 * Turns key frames read from JSON or a binary layout into engine actions that animate one widget.
 * Reading puts each frame into the list of its kind and then binds the widget by action tag;
 * setting the unit time afterwards builds a Spawn template from the lists. Playing runs a clone of
 * that template, while jumping to a time poses the widget straight from the lists. The lists are
 * taken to be in ascending frame index order, since nothing here sorts them. Frames added or
 * deleted later change playback only once the actions are rebuilt.
 */
#include "engine/editor-data/ActionNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/NumberUtils.h"
#include "engine/editor-data/ActionFadeFrame.h"
#include "engine/editor-data/ActionMoveFrame.h"
#include "engine/editor-data/ActionRotationFrame.h"
#include "engine/editor-data/ActionScaleFrame.h"
#include "engine/editor-data/ActionTargetWatch.h"
#include "engine/editor-data/ActionTintFrame.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Spawn.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetSeek.h"

namespace editor {

namespace {

constexpr int kFrameListCount = static_cast<int>(ActionFrameType::kKeyframeMax);

// Frame times are products of an index and the unit time: compare them with a margin.
bool sameTime(float a, float b)
{
    // The margin is 1e-5 up to one second and grows with b beyond it, as float rounding errors do:
    // at b = 20 it is 0.0002.
    return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(b));
}

// A colour channel from the file; values outside a byte are clamped (logged).
uint8_t channel(int value, const char* key)
{
    const int clamped = std::clamp(value, 0, 255);
    if (clamped != value) {
        engine::log("ActionNode: \"%s\" %d is outside 0..255; %d is used", key, value, clamped);
    }
    return static_cast<uint8_t>(clamped);
}

uint8_t readChannel(const rapidjson::Value& frameDic, const char* key)
{
    return channel(DictionaryHelper::getInstance()->getIntValue(frameDic, key, 255), key);
}

// A Bezier ease needs all its parameters; a frame without them is skipped (logged).
bool easingUsable(int frameIndex, int tweenType, const std::vector<float>& parameters, int actionTag)
{
    if (tweenType != ActionFrame::kBezierTweenType
        || static_cast<int>(parameters.size()) >= ActionFrame::kBezierParameterCount) {
        return true;
    }
    engine::log("ActionNode: frame %d of tag %d eases along a Bezier curve with %d of its %d parameters; "
                "the frame is skipped",
        frameIndex, actionTag, static_cast<int>(parameters.size()), ActionFrame::kBezierParameterCount);
    return false;
}

float binaryFloat(const LayoutBinaryNode& node, const LayoutBinaryLoader& loader)
{
    return static_cast<float>(engine::utils::atof(node.getValue(loader)));
}

int binaryInt(const LayoutBinaryNode& node, const LayoutBinaryLoader& loader)
{
    return std::atoi(node.getValue(loader));
}

template <class Frame>
Frame* newFrame(int frameIndex, int tweenType, const std::vector<float>& parameters)
{
    auto* frame = new Frame();
    // The autorelease pool holds the new frame until addFrame retains it in a list, so a frame
    // that is refused needs no cleanup.
    frame->autorelease();
    frame->setFrameIndex(frameIndex);
    frame->setEasingType(tweenType);
    frame->setEasingParameter(parameters);
    return frame;
}

} // namespace

ActionNode::ActionNode() = default;

ActionNode::~ActionNode()
{
    // Takes the track off the widget's watch, which would otherwise keep a pointer to a destroyed
    // track.
    setTarget(nullptr);
    engine::assignRetained(_sequence, nullptr);
    engine::assignRetained(_spawn, nullptr);
}

void ActionNode::setUnitTime(float unitTime)
{
    // NaN fails every ordered comparison, so the sign test alone would let it through. Zero is
    // accepted and gives tweens of no length.
    if (!std::isfinite(unitTime) || unitTime < 0.0f) {
        engine::log("ActionNode: unit time %g of tag %d refused; %g is kept", static_cast<double>(unitTime), _actionTag,
            static_cast<double>(_unitTime));
        return;
    }
    _unitTime = unitTime;
    // Durations are fixed in seconds when the actions are built, so a new unit time needs new
    // ones. A copy already running in _sequence keeps its old timing.
    rebuildActions();
}

void ActionNode::addFrame(ActionFrame* frame)
{
    if (frame == nullptr) {
        engine::log("ActionNode: a null frame for tag %d refused", _actionTag);
        return;
    }
    const int type = static_cast<int>(frame->getFrameType());
    if (type < 0 || type >= kFrameListCount) {
        engine::log("ActionNode: a frame of unknown kind %d for tag %d refused", type, _actionTag);
        return;
    }
    // The frame goes at the end whatever its index, so callers must add frames of one kind in
    // ascending order: the first and last index, the tween durations and the jumps rely on it.
    _frames[type].pushBack(frame);
}

void ActionNode::deleteFrame(ActionFrame* frame)
{
    if (frame == nullptr) {
        return;
    }
    for (engine::Vector<ActionFrame*>& frames : _frames) {
        frames.eraseObject(frame);
    }
}

void ActionNode::clearAllFrame()
{
    for (engine::Vector<ActionFrame*>& frames : _frames) {
        frames.clear();
    }
}

const engine::Vector<ActionFrame*>& ActionNode::getFrames(ActionFrameType type) const
{
    static const engine::Vector<ActionFrame*> none;
    const int index = static_cast<int>(type);
    return index >= 0 && index < kFrameListCount ? _frames[index] : none;
}

int ActionNode::getFirstFrameIndex() const
{
    int first = 99999;
    bool any = false;
    for (const engine::Vector<ActionFrame*>& frames : _frames) {
        if (!frames.empty()) {
            any = true;
            first = std::min(first, frames.front()->getFrameIndex());
        }
    }
    return any ? first : 0;
}

int ActionNode::getLastFrameIndex() const
{
    int last = -1;
    bool any = false;
    for (const engine::Vector<ActionFrame*>& frames : _frames) {
        if (!frames.empty()) {
            any = true;
            last = std::max(last, frames.back()->getFrameIndex());
        }
    }
    return any ? last : 0;
}

// Leaves the track without built actions: they need both the bound widget and the frames, and come
// with the setUnitTime call that follows reading.
void ActionNode::initWithDictionary(const rapidjson::Value& dic, engine::Ref* root)
{
    if (!dic.IsObject()) {
        engine::log("ActionNode: a track is not an object; it has no frames");
        return;
    }
    DictionaryHelper* helper = DictionaryHelper::getInstance();
    setActionTag(helper->getIntValue(dic, "ActionTag"));
    const int frameCount = helper->getArrayCount(dic, "actionframelist");
    for (int i = 0; i < frameCount; ++i) {
        const rapidjson::Value& frameDic = helper->getSubDictionary(dic, "actionframelist", i);
        if (!frameDic.IsObject()) {
            engine::log("ActionNode: frame %d of tag %d is not an object; skipped", i, _actionTag);
            continue;
        }
        readFrame(frameDic);
    }
    bindTarget(root);
}

// One entry can yield up to five frames, one for each kind whose key is present, with the same
// index and easing. An entry with "frameid" 10, "positionx" and "opacity" adds a move frame and a
// fade frame, both at index 10.
void ActionNode::readFrame(const rapidjson::Value& frameDic)
{
    DictionaryHelper* helper = DictionaryHelper::getInstance();
    const int frameIndex = helper->getIntValue(frameDic, "frameid");
    const int tweenType = helper->getIntValue(frameDic, "tweenType");
    std::vector<float> parameters(static_cast<size_t>(helper->getArrayCount(frameDic, "tweenParameter")));
    for (size_t i = 0; i < parameters.size(); ++i) {
        parameters[i] = helper->getFloatValueFromArray(frameDic, "tweenParameter", static_cast<int>(i));
    }
    // Checked before any frame is made, so an unusable ease drops the whole entry, not just one
    // kind.
    if (!easingUsable(frameIndex, tweenType, parameters, _actionTag)) {
        return;
    }
    if (helper->checkObjectExist(frameDic, "positionx")) {
        auto* frame = newFrame<ActionMoveFrame>(frameIndex, tweenType, parameters);
        frame->setPosition(
            engine::Vec2(helper->getFloatValue(frameDic, "positionx"), helper->getFloatValue(frameDic, "positiony")));
        addFrame(frame);
    }
    if (helper->checkObjectExist(frameDic, "scalex")) {
        auto* frame = newFrame<ActionScaleFrame>(frameIndex, tweenType, parameters);
        frame->setScaleX(helper->getFloatValue(frameDic, "scalex", 1.0f));
        frame->setScaleY(helper->getFloatValue(frameDic, "scaley", 1.0f));
        addFrame(frame);
    }
    if (helper->checkObjectExist(frameDic, "rotation")) {
        auto* frame = newFrame<ActionRotationFrame>(frameIndex, tweenType, parameters);
        frame->setRotation(helper->getFloatValue(frameDic, "rotation"));
        addFrame(frame);
    }
    if (helper->checkObjectExist(frameDic, "opacity")) {
        auto* frame = newFrame<ActionFadeFrame>(frameIndex, tweenType, parameters);
        frame->setOpacity(helper->getIntValue(frameDic, "opacity", 255));
        addFrame(frame);
    }
    if (helper->checkObjectExist(frameDic, "colorr")) {
        auto* frame = newFrame<ActionTintFrame>(frameIndex, tweenType, parameters);
        frame->setColor(engine::Color3B(readChannel(frameDic, "colorr"), readChannel(frameDic, "colorg"),
            readChannel(frameDic, "colorb")));
        addFrame(frame);
    }
}

void ActionNode::initWithBinary(const LayoutBinaryLoader& loader, const LayoutBinaryNode& node, engine::Ref* root)
{
    const LayoutBinaryNode* children = node.getChildArray(loader);
    for (int i = 0; i < node.getChildNum(); ++i) {
        const std::string key = children[i].getName(loader);
        if (key == "ActionTag") {
            setActionTag(binaryInt(children[i], loader));
        } else if (key == "actionframelist") {
            const LayoutBinaryNode* frames = children[i].getChildArray(loader);
            for (int k = 0; k < children[i].getChildNum(); ++k) {
                readBinaryFrame(loader, frames[k]);
            }
        }
    }
    // Binding waits until the children are read, because the tag may come after the frame list.
    bindTarget(root);
}

void ActionNode::readBinaryFrame(const LayoutBinaryLoader& loader, const LayoutBinaryNode& frameNode)
{
    // Keys apply in the order they come: a frame takes the index, tween and partner
    // values read before the key that creates it.
    int frameIndex = 0;
    int tweenType = 0;
    std::vector<float> parameters;
    // Partner values start at defaults and stay until their key is read. With "frameid" 10,
    // "positionx" 5 and then "positiony" 7, the last key creates a move frame at index 10 to (5,
    // 7); a "positionx" after it would miss that frame.
    float positionX = 0.0f;
    float scaleX = 1.0f;
    int colorG = 255;
    int colorB = 255;
    // Tests the easing as read at the moment a key creates its frame, since the captures are
    // references.
    const auto add = [&](ActionFrame* frame) {
        if (easingUsable(frameIndex, tweenType, parameters, _actionTag)) {
            addFrame(frame);
        }
    };
    const LayoutBinaryNode* children = frameNode.getChildArray(loader);
    for (int i = 0; i < frameNode.getChildNum(); ++i) {
        const LayoutBinaryNode& child = children[i];
        const std::string key = child.getName(loader);
        if (key == "frameid") {
            frameIndex = binaryInt(child, loader);
        } else if (key == "tweenType") {
            tweenType = binaryInt(child, loader);
        } else if (key == "tweenParameter") {
            parameters.clear();
            const LayoutBinaryNode* values = child.getChildArray(loader);
            for (int k = 0; k < child.getChildNum(); ++k) {
                parameters.push_back(binaryFloat(values[k], loader));
            }
        } else if (key == "positionx") {
            positionX = binaryFloat(child, loader);
        } else if (key == "positiony") {
            auto* frame = newFrame<ActionMoveFrame>(frameIndex, tweenType, parameters);
            frame->setPosition(engine::Vec2(positionX, binaryFloat(child, loader)));
            add(frame);
        } else if (key == "scalex") {
            scaleX = binaryFloat(child, loader);
        } else if (key == "scaley") {
            auto* frame = newFrame<ActionScaleFrame>(frameIndex, tweenType, parameters);
            frame->setScaleX(scaleX);
            frame->setScaleY(binaryFloat(child, loader));
            add(frame);
        } else if (key == "rotation") {
            auto* frame = newFrame<ActionRotationFrame>(frameIndex, tweenType, parameters);
            frame->setRotation(binaryFloat(child, loader));
            add(frame);
        } else if (key == "opacity") {
            auto* frame = newFrame<ActionFadeFrame>(frameIndex, tweenType, parameters);
            frame->setOpacity(binaryInt(child, loader));
            add(frame);
        } else if (key == "colorg") {
            colorG = binaryInt(child, loader);
        } else if (key == "colorb") {
            colorB = binaryInt(child, loader);
        } else if (key == "colorr") {
            // Red creates the tint, so green and blue have to precede it; if they do not, they
            // count as 255.
            auto* frame = newFrame<ActionTintFrame>(frameIndex, tweenType, parameters);
            frame->setColor(engine::Color3B(channel(binaryInt(child, loader), "colorr"), channel(colorG, "colorg"),
                channel(colorB, "colorb")));
            add(frame);
        }
    }
}

void ActionNode::bindTarget(engine::Ref* root)
{
    auto* rootWidget = dynamic_cast<engine::ui::Widget*>(root);
    engine::ui::Widget* target = engine::ui::WidgetSeek::findByActionTag(rootWidget, _actionTag);
    if (target == nullptr) {
        engine::log("ActionNode: no widget has action tag %d; the track animates nothing", _actionTag);
    }
    // Called even with null, so a failed search also lets go of a widget bound earlier.
    setTarget(target);
}

void ActionNode::setTarget(engine::ui::Widget* target)
{
    if (target == _target) {
        return;
    }
    if (_target != nullptr) {
        ActionTargetWatch* watch = ActionTargetWatch::find(_target);
        if (watch != nullptr) {
            watch->removeTrack(this);
        }
    }
    // Cleared before the new watch is tried, so a failed attach leaves the track unbound rather
    // than tied to a widget it no longer watches.
    _target = nullptr;
    if (target == nullptr) {
        return;
    }
    ActionTargetWatch* watch = ActionTargetWatch::attach(target);
    if (watch == nullptr) {
        engine::log("ActionNode: the widget of action tag %d cannot be watched; the track animates nothing",
            _actionTag);
        return;
    }
    // Registering goes together with storing the pointer: the widget is not retained, and the
    // watch's call to forgetTarget is what clears it.
    watch->addTrack(this);
    _target = target;
}

void ActionNode::forgetTarget()
{
    // Cleared directly rather than through setTarget, which would go back to the watch, and
    // without stopping the action on a widget that may be in destruction.
    _target = nullptr;
    // What was built for the widget, or runs on it, has nothing left to do.
    engine::assignRetained(_sequence, nullptr);
    engine::assignRetained(_spawn, nullptr);
}

engine::Node* ActionNode::getTarget() const
{
    return _target;
}

// Each list becomes a Sequence of tweens between neighbouring frames, and the Spawn runs the kinds
// side by side. Frames at 0, 10 and 25 with unit time 0.1 give tweens of 1.0 and 1.5 seconds. The
// first frame only marks a start, so playing does not set its value.
engine::Spawn* ActionNode::rebuildActions()
{
    if (_target == nullptr) {
        return nullptr;
    }
    engine::Vector<engine::FiniteTimeAction*> sequences;
    for (const engine::Vector<ActionFrame*>& frames : _frames) {
        engine::Vector<engine::FiniteTimeAction*> steps;
        for (size_t i = 1; i < frames.size(); ++i) {
            ActionFrame* previous = frames.at(i - 1);
            ActionFrame* frame = frames.at(i);
            const float duration = static_cast<float>(frame->getFrameIndex() - previous->getFrameIndex()) * _unitTime;
            engine::ActionInterval* action = frame->getAction(duration);
            if (action != nullptr) {
                steps.pushBack(action);
            }
        }
        engine::Sequence* sequence = engine::Sequence::create(steps);
        if (sequence != nullptr) {
            sequences.pushBack(sequence);
        }
    }
    engine::assignRetained(_spawn, engine::Spawn::create(sequences));
    return _spawn;
}

void ActionNode::play()
{
    if (_target == nullptr || _spawn == nullptr) {
        return;
    }
    // Ends the previous copy first; otherwise both would drive the same widget, and the old one
    // could no longer be stopped through _sequence.
    stop();
    // A fresh copy each time, so a sequence still finishing elsewhere shares no state.
    engine::assignRetained(_sequence, engine::Sequence::create(_spawn->clone(), nullptr));
    runOnTarget(_target, _sequence);
}

void ActionNode::runOnTarget(engine::Node* target, engine::Action* action)
{
    if (target != nullptr && action != nullptr) {
        target->runAction(action);
    }
}

void ActionNode::stop()
{
    if (_target != nullptr && _sequence != nullptr) {
        _target->stopAction(_sequence);
    }
    // Dropping the sequence makes isDone true at once, so a stopped track does not hold up its
    // animation.
    engine::assignRetained(_sequence, nullptr);
}

bool ActionNode::isDone() const
{
    // The retained pointer keeps a finished action readable here after the node has let go of it.
    // An unbound track has no sequence and counts as done, so it cannot block the animation's end.
    return _sequence == nullptr || _sequence->isDone();
}

void ActionNode::easeToFrame(float duration, float progress, ActionFrame* srcFrame, ActionFrame* destFrame)
{
    engine::ActionInterval* action = destFrame->getAction(duration, srcFrame);
    if (action == nullptr || _target == nullptr) {
        return;
    }
    // Started and updated by hand, the action does not go through runAction: it sets one pose and
    // nothing continues on later frames.
    action->startWithTarget(_target);
    action->update(progress);
}

bool ActionNode::jumpToTime(float time)
{
    bool result = false;
    for (const engine::Vector<ActionFrame*>& frames : _frames) {
        const int listResult = jumpListToTime(frames, time);
        if (listResult >= 0) {
            result = listResult == 1;
        }
    }
    return result;
}

// With frames at 0, 10 and 20 and unit time 0.1, time 1.0 lands on the second frame. Time 1.5 lies
// between the second and third, so the duration is 1.0 and the progress (1.5 - 1.0) / 1.0 = 0.5.
// Time 2.5 is past the last frame and returns -1, as does an empty list.
int ActionNode::jumpListToTime(const engine::Vector<ActionFrame*>& frames, float time)
{
    for (size_t i = 0; i < frames.size(); ++i) {
        ActionFrame* frame = frames.at(i);
        const float frameTime = static_cast<float>(frame->getFrameIndex()) * _unitTime;
        // The near-equal test comes first, so a frame a rounding error away counts as reached
        // instead of being passed over or tweened towards.
        if (sameTime(frameTime, time)) {
            easeToFrame(1.0f, 1.0f, nullptr, frame);
            return 1;
        }
        if (frameTime < time) {
            continue;
        }
        if (i == 0) {
            easeToFrame(1.0f, 1.0f, nullptr, frame);
            return 0;
        }
        ActionFrame* previous = frames.at(i - 1);
        const float previousTime = static_cast<float>(previous->getFrameIndex()) * _unitTime;
        const float duration = frameTime - previousTime;
        // The earlier frame's pose must be set before the next tween starts, as a tween such as
        // MoveTo takes its start from the widget's current state.
        easeToFrame(duration, 1.0f, nullptr, previous);
        // Here previousTime < time < frameTime, so the progress lies between 0 and 1; the other
        // branch only guards the division.
        const float progress = duration > 0.0f ? (time - previousTime) / duration : 1.0f;
        easeToFrame(duration, progress, previous, frame);
        return 1;
    }
    return -1;
}

} // namespace editor
