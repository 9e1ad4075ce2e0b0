/*
 * Reads a layout's animation into tracks and plays them together. Reading gives each new track its
 * frames and widget before the unit time, which makes the track build its actions. Playing starts
 * the tracks and schedules simulationActionUpdate for each frame; that waits for the tracks to be
 * done and then restarts them or hands over to finish(). The playing flag, the scheduled watch and
 * the callback belong together: stop() and finish() clear all three.
 */
#include "engine/editor-data/ActionObject.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/NumberUtils.h"
#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/scene/CallFunc.h"

namespace editor {

ActionObject::ActionObject()
{
    engine::assignRetained(_scheduler, engine::Director::getInstance()->getScheduler());
}

ActionObject::~ActionObject()
{
    if (_scheduler != nullptr) {
        // The scheduled function holds a plain this pointer, so it has to be gone before the
        // object is.
        _scheduler->unscheduleUpdate(this);
    }
    engine::assignRetained(_scheduler, nullptr);
    engine::assignRetained(_callback, nullptr);
}

void ActionObject::setUnitTime(float unitTime)
{
    _unitTime = unitTime;
    for (ActionNode* node : _actionNodeList) {
        node->setUnitTime(unitTime);
    }
    updateTotalTime();
}

void ActionObject::initWithDictionary(const rapidjson::Value& dic, engine::Ref* root)
{
    if (!dic.IsObject()) {
        engine::log("ActionObject: an animation is not an object; it has no tracks");
        return;
    }
    DictionaryHelper* helper = DictionaryHelper::getInstance();
    const char* name = helper->getStringValue(dic, "name");
    if (name == nullptr) {
        engine::log("ActionObject: an animation has no \"name\"; it is found by the empty name");
    }
    setName(name != nullptr ? name : "");
    setLoop(helper->getBooleanValue(dic, "loop"));
    // Set before the tracks are read, as addTrack passes it on to each new one.
    setUnitTime(helper->getFloatValue(dic, "unittime"));
    const int trackCount = helper->getArrayCount(dic, "actionnodelist");
    for (int i = 0; i < trackCount; ++i) {
        const rapidjson::Value& trackDic = helper->getSubDictionary(dic, "actionnodelist", i);
        if (!trackDic.IsObject()) {
            engine::log("ActionObject: track %d of \"%s\" is not an object; skipped", i, _name.c_str());
            continue;
        }
        addTrack([&](ActionNode* node) { node->initWithDictionary(trackDic, root); });
    }
    updateTotalTime();
}

template <class Read>
void ActionObject::addTrack(Read read)
{
    auto* node = new ActionNode();
    node->autorelease();
    read(node);
    // Must follow the read: rebuilding needs the track's frames and its widget, and without a
    // widget it builds nothing.
    node->setUnitTime(getUnitTime());
    _actionNodeList.pushBack(node);
}

void ActionObject::initWithBinary(const LayoutBinaryLoader& loader, const LayoutBinaryNode& node, engine::Ref* root)
{
    const LayoutBinaryNode* children = node.getChildArray(loader);
    for (int i = 0; i < node.getChildNum(); ++i) {
        const LayoutBinaryNode& child = children[i];
        const std::string key = child.getName(loader);
        if (key == "name") {
            setName(child.getValue(loader));
        } else if (key == "loop") {
            setLoop(std::atoi(child.getValue(loader)) == 1);
        } else if (key == "unittime") {
            // Keys may come in either order: tracks already read get the time here, later ones
            // from addTrack.
            setUnitTime(static_cast<float>(engine::utils::atof(child.getValue(loader))));
        } else if (key == "actionnodelist") {
            const LayoutBinaryNode* tracks = child.getChildArray(loader);
            for (int k = 0; k < child.getChildNum(); ++k) {
                addTrack([&](ActionNode* track) { track->initWithBinary(loader, tracks[k], root); });
            }
        }
    }
    updateTotalTime();
}

void ActionObject::addActionNode(ActionNode* node)
{
    if (node == nullptr) {
        engine::log("ActionObject: a null track for \"%s\" refused", _name.c_str());
        return;
    }
    _actionNodeList.pushBack(node);
    updateTotalTime();
}

void ActionObject::removeActionNode(ActionNode* node)
{
    if (node == nullptr) {
        return;
    }
    _actionNodeList.eraseObject(node);
    updateTotalTime();
}

void ActionObject::updateTotalTime()
{
    int span = 0;
    for (const ActionNode* node : _actionNodeList) {
        // A track from index 5 to 25 spans 20, which at unit time 0.1 is 2 seconds. Tracks run
        // together, so the longest decides.
        span = std::max(span, node->getLastFrameIndex() - node->getFirstFrameIndex());
    }
    _totalTime = static_cast<float>(span) * _unitTime;
}

void ActionObject::play()
{
    // Clears an earlier run's watch and callback, so a restart neither leaves the old watch
    // scheduled nor reports to the old function.
    stop();
    _currentTime = 0.0f;
    _playing = true;
    startTracks();
    _scheduler->schedulePerFrame([this](float dt) { simulationActionUpdate(dt); }, this, 0, false);
}

void ActionObject::play(engine::CallFunc* func)
{
    play();
    // Assigned after play(), whose stop() would release it again.
    engine::assignRetained(_callback, func);
}

void ActionObject::startTracks()
{
    _anyTrackStarted = false;
    for (ActionNode* node : _actionNodeList) {
        node->play();
        // A track already done right after play() is running nothing; if that holds for all
        // tracks, the animation does not loop.
        _anyTrackStarted = _anyTrackStarted || !node->isDone();
    }
}

void ActionObject::stop()
{
    for (ActionNode* node : _actionNodeList) {
        node->stop();
    }
    _scheduler->unscheduleUpdate(this);
    _playing = false;
    engine::assignRetained(_callback, nullptr);
}

void ActionObject::updateToFrameByTime(float time)
{
    _currentTime = time;
    for (ActionNode* node : _actionNodeList) {
        node->jumpToTime(time);
    }
}

void ActionObject::simulationActionUpdate(float dt)
{
    if (!_playing) {
        return;
    }
    _currentTime += dt;
    // One unfinished track is enough to wait for another frame.
    for (const ActionNode* node : _actionNodeList) {
        if (!node->isDone()) {
            return;
        }
    }
    // An animation whose tracks run nothing would loop on every frame: it ends instead.
    if (_loop && _anyTrackStarted) {
        // The callback stays stored and uncalled while the animation loops.
        _currentTime = 0.0f;
        startTracks();
        return;
    }
    finish();
}

void ActionObject::finish()
{
    // The callback may release this animation (a reload of its file): keep it for the call.
    engine::RefHold hold(this);
    // The reference held by _callback passes to the local pointer and is released after the call.
    // The state is cleared first, so a callback that plays this animation again keeps its new
    // watch and callback.
    engine::CallFunc* callback = _callback;
    _callback = nullptr;
    _scheduler->unscheduleUpdate(this);
    _playing = false;
    if (callback != nullptr) {
        callback->execute();
        callback->release();
    }
}

} // namespace editor
