/*
 * Keeps one mute and one enable value for a set of audio objects and passes changes on to them.
 * Members get the values on joining and on each change afterwards.
 */
#include "engine/audio/ios/SndAudioInterruptTargetGroup.h"

#include "engine/core/Log.h"

namespace audio {

namespace {
constexpr int kInitialCapacity = 32;
}

SndAudioInterruptTargetGroup* SndAudioInterruptTargetGroup::create()
{
    SndAudioInterruptTargetGroup* group = new SndAudioInterruptTargetGroup();
    group->init();
    group->autorelease();
    return group;
}

bool SndAudioInterruptTargetGroup::init()
{
    _children.reserve(kInitialCapacity);
    _mute = false;
    _enabled = true;
    return true;
}

void SndAudioInterruptTargetGroup::addAudioInterruptTarget(SndAudioInterruptProtocol* target)
{
    // A group holding itself would own a reference to itself and never be destroyed.
    if (target == nullptr || target == this) {
        engine::log("audio: refused %s as a member of an interrupt group", target == nullptr ? "nothing" : "the group");
        return;
    }
    target->setMute(_mute);
    target->setEnabled(_enabled);
    _children.pushBack(target);
}

void SndAudioInterruptTargetGroup::removeAudioInterruptTarget(SndAudioInterruptProtocol* target)
{
    _children.eraseObject(target);
}

void SndAudioInterruptTargetGroup::setMute(bool mute)
{
    // An unchanged value is not sent again, so a member that was switched on its own keeps its
    // setting until the group's value changes.
    if (mute == _mute) {
        return;
    }
    // Stored before the members are told, so that groups which contain each other stop at the
    // check above instead of calling round without end.
    _mute = mute;
    for (SndAudioInterruptProtocol* child : _children) {
        child->setMute(mute);
    }
}

void SndAudioInterruptTargetGroup::setEnabled(bool enabled)
{
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    for (SndAudioInterruptProtocol* child : _children) {
        child->setEnabled(enabled);
    }
}

} // namespace audio
