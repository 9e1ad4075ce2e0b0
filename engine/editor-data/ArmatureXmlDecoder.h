#pragma once

#include <string>

#include "engine/editor-data/AnimationData.h"
#include "engine/editor-data/ArmatureData.h"
#include "engine/editor-data/ArmatureFileContext.h"
#include "engine/editor-data/BoneData.h"
#include "engine/editor-data/ContourData.h"
#include "engine/editor-data/DisplayData.h"
#include "engine/editor-data/FrameData.h"
#include "engine/editor-data/MovementBoneData.h"
#include "engine/editor-data/MovementData.h"
#include "engine/editor-data/TextureData.h"

namespace tinyxml2 {
class XMLElement;
}

namespace editor {

// Turns the elements of an XML armature file into description records. Each decode
// returns a new record the caller owns (one reference), or null when the element is
// refused. Numbers are read the same whatever the process locale; an attribute that is
// not a number, or a value no file may hold, is logged and replaced by a safe one.
class ArmatureXmlDecoder {
public:
    explicit ArmatureXmlDecoder(ArmatureFileContext& context);

    // The root's "version" becomes the context's tool version (0 without one).
    void decodeToolVersion(const tinyxml2::XMLElement& root);
    ArmatureData* decodeArmature(const tinyxml2::XMLElement& xml);
    // The armature of the animation's name must be registered already: its bones say
    // which tracks are relative to a parent track.
    AnimationData* decodeAnimation(const tinyxml2::XMLElement& xml);
    TextureData* decodeTexture(const tinyxml2::XMLElement& xml);

private:
    BoneData* decodeBone(const tinyxml2::XMLElement& xml);
    DisplayData* decodeBoneDisplay(const tinyxml2::XMLElement& xml);
    MovementData* decodeMovement(const tinyxml2::XMLElement& xml, const ArmatureData& armature);
    // parentXml: the track of the bone's parent in the same movement, or null.
    MovementBoneData* decodeMovementBone(const tinyxml2::XMLElement& xml, const tinyxml2::XMLElement* parentXml);
    FrameData* decodeFrame(const tinyxml2::XMLElement& xml);
    void decodeColorTransform(FrameData* frame, const tinyxml2::XMLElement& xml);
    ContourData* decodeContour(const tinyxml2::XMLElement& xml);
    // Position (y up) and skews (radians) of a key frame element.
    void decodePose(BaseData& pose, const tinyxml2::XMLElement& xml) const;
    // The tween type of "twE": "NaN" is linear, and sine ease-out is read as ease-in-out.
    void decodeTweenEasing(int& easing, const tinyxml2::XMLElement& xml) const;
    // A key frame's "dr"; an absent one is 1.
    int frameDuration(const tinyxml2::XMLElement& xml) const;

    // Typed reads of one attribute: true when it is present and well formed. An absent
    // attribute leaves the value; a malformed one leaves it too, with a log line.
    bool readFloat(const tinyxml2::XMLElement& xml, const char* name, float& value) const;
    bool readInt(const tinyxml2::XMLElement& xml, const char* name, int& value) const;
    bool readBool(const tinyxml2::XMLElement& xml, const char* name, bool& value) const;
    // The attribute's number when it lies in [lowest, highest]; expected says what it
    // should have been in the log line of a malformed one.
    bool readNumber(const tinyxml2::XMLElement& xml, const char* name, double lowest, double highest,
        const char* expected, double& number) const;
    // A frame count ("dr", "to", "drTW"): limited to 0..ArmatureDataRules::kMaxFrameIndex.
    void readFrameCount(const tinyxml2::XMLElement& xml, const char* name, int& value) const;
    static std::string readText(const tinyxml2::XMLElement& xml, const char* name);
    void logMalformed(const tinyxml2::XMLElement& xml, const char* name, const char* text, const char* expected) const;
    // The position attribute names of the file's tool version.
    const char* positionName(const char* plain, const char* engine) const;

    ArmatureFileContext& _context;
};

} // namespace editor
