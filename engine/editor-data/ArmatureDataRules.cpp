/*
 * Corrects and converts the key frames, bones and numbers read from a file before they are kept. A
 * track is built in two stages: frames go through appendFrame one by one, then finishTrack runs
 * once and picks its steps by data version. checkBoneParents needs the complete armature, because
 * a child may be listed before its parent. The limit functions keep no state; they return the
 * corrected value and log only when it differs from the input.
 */
#include "engine/editor-data/ArmatureDataRules.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/BlendFunc.h"
#include "engine/core/Log.h"
#include "engine/editor-data/ArmatureFileContext.h"

namespace editor {

namespace {

// The earlier skew moved by a whole turn towards the later one when they lie more than
// half a turn apart.
float unwrapped(float earlier, float later)
{
    // With earlier 3.0 and later -3.0 the difference is -6.0, below -pi, so earlier becomes about
    // -3.28 and the tween covers 0.28 radians instead of 6.
    const double difference = static_cast<double>(later) - static_cast<double>(earlier);
    if (difference < -M_PI) {
        return static_cast<float>(earlier - 2.0 * M_PI);
    }
    if (difference > M_PI) {
        return static_cast<float>(earlier + 2.0 * M_PI);
    }
    return earlier;
}

} // namespace

void ArmatureDataRules::setFrameIdsFromDurations(MovementBoneData* track)
{
    // Durations 5, 0 and 10 give frame indexes 0, 5 and 5 and a track duration of 15.
    int start = 0;
    for (FrameData* frame : track->frameList) {
        frame->frameID = start;
        // The sum is formed in 64 bits so it cannot overflow before the cap applies. A negative
        // duration counts as 0, which keeps indexes from running backwards.
        start = static_cast<int>(std::min<int64_t>(int64_t{start} + std::max(frame->duration, 0), kMaxFrameIndex));
    }
    track->duration = static_cast<float>(start);
}

void ArmatureDataRules::unwrapRotations(MovementBoneData* track)
{
    // Going backwards compares a frame with a neighbour that is already corrected, so a shift
    // carries on to the frames before it. The last frame stays as it is, and tracks of zero or one
    // frame skip the loop.
    for (size_t j = track->frameList.size(); j-- > 1;) {
        FrameData* later = track->frameList.at(j);
        FrameData* earlier = track->frameList.at(j - 1);
        earlier->skewX = unwrapped(earlier->skewX, later->skewX);
        earlier->skewY = unwrapped(earlier->skewY, later->skewY);
    }
}

void ArmatureDataRules::addClosingFrame(MovementBoneData* track)
{
    if (track->frameList.empty()) {
        return;
    }
    auto* closing = new FrameData();
    closing->copy(track->frameList.back());
    const float duration = track->duration;
    // The cap comes before the cast because converting a float beyond int's range is undefined.
    // Zero, negative and NaN durations fail the comparison and give index 0.
    closing->frameID = duration > 0.0f ? static_cast<int>(std::min(duration, static_cast<float>(kMaxFrameIndex))) : 0;
    track->addFrameData(closing);
    closing->release();
}

void ArmatureDataRules::finishTrack(MovementBoneData* track, float dataVersion)
{
    // Indexes must be set before the closing frame is added: that step supplies the track duration
    // the closing frame is placed at, and a copy already in the list would have its own duration
    // counted too. Version 0.1 runs all three steps, 0.5 only the unwrapping, 1.0 none.
    if (dataVersion < ArmatureFileContext::kVersionCombined) {
        setFrameIdsFromDurations(track);
    }
    if (dataVersion < ArmatureFileContext::kVersionRotationUnwrapped) {
        unwrapRotations(track);
    }
    if (dataVersion < ArmatureFileContext::kVersionCombined) {
        addClosingFrame(track);
    }
}

void ArmatureDataRules::appendFrame(MovementBoneData* track, FrameData* frame, float dataVersion,
    const std::string& fileName)
{
    // Older frames carry durations and get their indexes in finishTrack, so there is no order to
    // check yet. An index equal to the previous one is accepted.
    if (dataVersion >= ArmatureFileContext::kVersionCombined) {
        const int previous = track->frameList.empty() ? 0 : track->frameList.back()->frameID;
        if (frame->frameID < previous) {
            engine::log("DataReaderHelper: %s: key frame %d of track \"%s\" comes before frame %d; it is skipped",
                fileName.c_str(), frame->frameID, track->name.c_str(), previous);
            return;
        }
    }
    track->addFrameData(frame);
}

void ArmatureDataRules::setBlendFunc(FrameData* frame, int source, int destination, const std::string& fileName)
{
    if (engine::isBlendFactor(source) && engine::isBlendFactor(destination)) {
        frame->blendFunc = {static_cast<GLenum>(source), static_cast<GLenum>(destination)};
    } else {
        engine::log("DataReaderHelper: %s: blend factors (%d, %d) are not GL blend factors; straight alpha is used",
            fileName.c_str(), source, destination);
    }
}

ArmatureData* ArmatureDataRules::checkBoneParents(ArmatureData* armature, const std::string& fileName)
{
    // This pass must finish before the cycle check, which follows parent names without testing the
    // lookup for null.
    for (auto& entry : armature->boneDataDic) {
        BoneData* bone = entry.second;
        if (!bone->parentName.empty() && armature->getBoneData(bone->parentName) == nullptr) {
            engine::log("DataReaderHelper: %s: bone \"%s\" of armature \"%s\" names the missing parent \"%s\"; "
                        "it becomes a top bone",
                fileName.c_str(), bone->name.c_str(), armature->name.c_str(), bone->parentName.c_str());
            bone->parentName.clear();
        }
    }
    // Every chain of parents ends within as many steps as there are bones, unless it loops.
    const size_t boneCount = armature->boneDataDic.size();
    for (const auto& entry : armature->boneDataDic) {
        const BoneData* bone = entry.second;
        size_t steps = 0;
        // With two bones naming each other, steps reaches 3, above the count of 2, and the walk
        // stops. A chain of three bones ends after 2 steps at most.
        while (!bone->parentName.empty() && steps <= boneCount) {
            bone = armature->getBoneData(bone->parentName);
            ++steps;
        }
        if (steps > boneCount) {
            engine::log("DataReaderHelper: %s: the bones of armature \"%s\" have a parent cycle through \"%s\"; "
                        "the armature is not loaded",
                fileName.c_str(), armature->name.c_str(), entry.first.c_str());
            // This gives up the caller's reference, so the caller must go on with the returned
            // pointer and not the one it passed in.
            armature->release();
            return nullptr;
        }
    }
    return armature;
}

int ArmatureDataRules::limitFrameCount(int value, const char* what, const char* owner, const std::string& fileName)
{
    const int limited = std::clamp(value, 0, kMaxFrameIndex);
    if (limited != value) {
        engine::log("DataReaderHelper: %s: \"%s\" %d of %s is outside 0..%d; %d is used", fileName.c_str(), what, value,
            owner, kMaxFrameIndex, limited);
    }
    return limited;
}

int ArmatureDataRules::limitDisplayIndex(int value, const std::string& fileName)
{
    // An index of -7 becomes -1; there is no upper limit here, as the bone's display list is not
    // at hand.
    if (value >= -1) {
        return value;
    }
    engine::log("DataReaderHelper: %s: display index %d is below -1; the frame hides its display", fileName.c_str(),
        value);
    return -1;
}

int ArmatureDataRules::limitColorChannel(int value, const char* channel, const std::string& fileName)
{
    const int limited = std::clamp(value, 0, 255);
    if (limited != value) {
        engine::log("DataReaderHelper: %s: colour channel \"%s\" %d is outside 0..255; %d is used", fileName.c_str(),
            channel, value, limited);
    }
    return limited;
}

} // namespace editor
