#pragma once

#include <string>

#include "engine/editor-data/ArmatureData.h"
#include "engine/editor-data/FrameData.h"
#include "engine/editor-data/MovementBoneData.h"

namespace editor {

// Rules every armature file form shares: the old duration-based key frames, rotation
// unwrapping, the closing key frame, and the checks that make a file's bone hierarchy
// safe to build.
class ArmatureDataRules {
public:
    // Frame counts and indexes beyond this (over 77 hours at 60 frames a second) are
    // refused: floats still hold every frame index exactly up to it.
    static constexpr int kMaxFrameIndex = 1 << 24;

    // Old data: each frame starts where the durations before it end; the track lasts
    // their sum. Sums stop at kMaxFrameIndex.
    static void setFrameIdsFromDurations(MovementBoneData* track);
    // From the last key frame down, a neighbour more than half a turn away is moved a
    // whole turn towards it, so interpolation takes the short way round.
    static void unwrapRotations(MovementBoneData* track);
    // A copy of the last key frame at the track's duration. Nothing for an empty track.
    static void addClosingFrame(MovementBoneData* track);
    // What the file's data version asks of a finished track: frame indexes from durations
    // and a closing key frame (before 0.3), unwrapped rotations (before 1.0).
    static void finishTrack(MovementBoneData* track, float dataVersion);
    // Appends the key frame, unless (from data version 0.3 on) its index runs backwards.
    static void appendFrame(MovementBoneData* track, FrameData* frame, float dataVersion, const std::string& fileName);
    // The frame's blend factors, or straight alpha (logged) when they are no GL factors.
    static void setBlendFunc(FrameData* frame, int source, int destination, const std::string& fileName);

    // A parent name that names no bone of the armature is cleared (the bone becomes a
    // top bone). Returns the armature, or releases it and returns null when parents form
    // a cycle, which no armature can be built from.
    static ArmatureData* checkBoneParents(ArmatureData* armature, const std::string& fileName);

    // Values a file may hold out of range, brought into it with a log line naming the file,
    // the value and, for frame counts, what it belongs to.
    // A frame count or index: 0..kMaxFrameIndex.
    static int limitFrameCount(int value, const char* what, const char* owner, const std::string& fileName);
    // A key frame's display: -1 (hidden) or an index.
    static int limitDisplayIndex(int value, const std::string& fileName);
    // A colour channel: 0..255.
    static int limitColorChannel(int value, const char* channel, const std::string& fileName);
};

} // namespace editor
