/*
 * Builds armature, animation and texture records from the elements of a parsed XML file.
 * decodeToolVersion has to run first, because positionName chooses the coordinate attributes by
 * the version it stores in the shared context. An armature must be registered before the animation
 * of its name is decoded, since the bones tell each track which other track is its parent. Key
 * frames are then rewritten relative to the parent track's pose at the same time. Numeric
 * attributes go through readNumber, and on failure the typed readers leave the caller's value
 * alone, so defaults set beforehand stand in for absent or malformed input.
 */
#include "engine/editor-data/ArmatureXmlDecoder.h"

#include <GLES2/gl2.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "engine/core/BlendFunc.h"
#include "engine/core/Log.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/editor-data/ArmatureDataRules.h"
#include "engine/editor-data/ArmatureDisplayData.h"
#include "engine/editor-data/SpriteDisplayData.h"
#include "engine/editor-data/TransformHelp.h"

namespace editor {

using tinyxml2::XMLElement;

namespace {

// Degrees as the editor writes them to the radians of a skew; y turns the other way.
constexpr float kRadiansPerDegree = 0.017453292f;
// Colour offsets are percentages of 255.
constexpr double kColorOffsetScale = 2.55;
// Stands in for a multiplier attribute that is absent or malformed.
constexpr int kDefaultColorMultiplier = 100;

// The tween numbers decodeTweenEasing treats specially; other numbers pass through it unchanged.
constexpr int kTweenEasingLinear = 0;
constexpr int kTweenEasingSineOut = 2;
constexpr int kTweenEasingSineInOut = 3;

// A fixed set of characters, so that trimming does not depend on the C locale as std::isspace
// would.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A finite decimal number with a "." point, surrounded by nothing but white space,
// whatever the C locale says.
bool parseDecimal(const char* text, double& out)
{
    // The text is trimmed by moving two pointers, without a copy. " +1.5 " gives 1.5, while
    // "1.5px" fails because parsing stops before the end.
    const char* end = text + std::strlen(text);
    while (text != end && isSpace(*text)) {
        ++text;
    }
    while (end != text && isSpace(end[-1])) {
        --end;
    }
    // std::from_chars accepts a minus sign but no leading plus, so the plus is stepped over here.
    if (text != end && *text == '+') {
        ++text;
    }
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(text, end, value);
    // Empty text fails with an error code, trailing characters leave ptr short of end, and
    // isfinite turns away "inf" and "nan", which from_chars itself accepts.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

// The blend function a frame's "bd" names; unknown numbers blend premultiplied.
engine::BlendFunc blendFuncOf(int mode)
{
    switch (mode) {
    case 0:
        return engine::BlendFunc::STRAIGHT_ALPHA;
    case 3:
        // The source is multiplied by what is already drawn, and the destination is kept in
        // proportion to one minus the source alpha.
        return {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA};
    case 5:
        // Gives source + destination * (1 - source): two channels of 0.5 blend to 0.75, and the
        // result does not pass 1.
        return {GL_ONE, GL_ONE_MINUS_SRC_COLOR};
    case 8:
        return engine::BlendFunc::ADDITIVE;
    default:
        return engine::BlendFunc::PREMULTIPLIED_ALPHA;
    }
}

// The movement's first track "b" of each bone name.
std::unordered_map<std::string, const XMLElement*> trackElements(const XMLElement& movement)
{
    // The values point into the XML document, so the map is usable only while that document lives.
    std::unordered_map<std::string, const XMLElement*> tracks;
    for (const XMLElement* track = movement.FirstChildElement("b"); track != nullptr;
         track = track->NextSiblingElement("b")) {
        if (const char* name = track->Attribute("name")) {
            // emplace does not overwrite an existing key, which keeps the first track of a name,
            // the same one decodeMovement keeps when it meets a duplicate.
            tracks.emplace(name, track);
        }
    }
    return tracks;
}

} // namespace

// The context is held by reference and must outlive the decoder.
ArmatureXmlDecoder::ArmatureXmlDecoder(ArmatureFileContext& context)
    : _context(context)
{
}

void ArmatureXmlDecoder::decodeToolVersion(const XMLElement& root)
{
    // Cleared first because readFloat leaves its target alone when "version" is absent or
    // malformed; a version from an earlier file would otherwise choose the attribute names for
    // this one.
    _context.toolVersion = 0.0f;
    readFloat(root, "version", _context.toolVersion);
}

ArmatureData* ArmatureXmlDecoder::decodeArmature(const XMLElement& xml)
{
    auto* armatureData = new ArmatureData();
    armatureData->name = readText(xml, "name");
    for (const XMLElement* bone = xml.FirstChildElement("b"); bone != nullptr; bone = bone->NextSiblingElement("b")) {
        BoneData* boneData = decodeBone(*bone);
        armatureData->addBoneData(boneData);
        // Drops the creation reference from decodeBone; the armature's list is responsible for the
        // bone from here on.
        boneData->release();
    }
    // The parents are checked only after the loop, since a bone may name a parent that appears
    // later in the file. The caller gets the result of that check, which need not be the record
    // built above.
    return ArmatureDataRules::checkBoneParents(armatureData, _context.fileName);
}

BoneData* ArmatureXmlDecoder::decodeBone(const XMLElement& xml)
{
    auto* boneData = new BoneData();
    boneData->name = readText(xml, "name");
    boneData->parentName = readText(xml, "parent");
    // A missing or malformed "z" leaves the default that BoneData starts with.
    readInt(xml, "z", boneData->zOrder);
    for (const XMLElement* display = xml.FirstChildElement("d"); display != nullptr;
         display = display->NextSiblingElement("d")) {
        DisplayData* displayData = decodeBoneDisplay(*display);
        boneData->addDisplayData(displayData);
        displayData->release();
    }
    return boneData;
}

DisplayData* ArmatureXmlDecoder::decodeBoneDisplay(const XMLElement& xml)
{
    // Stays 0 when the attribute is missing or malformed, so a display counts as a sprite unless
    // the file says otherwise.
    int isArmature = 0;
    readInt(xml, "isArmature", isArmature);
    DisplayData* displayData = nullptr;
    if (isArmature != 0) {
        displayData = new ArmatureDisplayData();
    } else {
        displayData = new SpriteDisplayData();
    }
    displayData->displayName = readText(xml, "name");
    return displayData;
}

AnimationData* ArmatureXmlDecoder::decodeAnimation(const XMLElement& xml)
{
    const std::string name = readText(xml, "name");
    // Borrowed from the manager for the length of this call and not released here. It is looked up
    // before the record is allocated, so the early return has nothing to free.
    const ArmatureData* armature = ArmatureDataManager::getInstance()->getArmatureData(name);
    if (armature == nullptr) {
        engine::log("DataReaderHelper: %s: line %d: animation \"%s\" has no armature of its name; it is skipped",
            _context.fileName.c_str(), xml.GetLineNum(), name.c_str());
        return nullptr;
    }
    auto* animationData = new AnimationData();
    animationData->name = name;
    for (const XMLElement* movement = xml.FirstChildElement("mov"); movement != nullptr;
         movement = movement->NextSiblingElement("mov")) {
        MovementData* movementData = decodeMovement(*movement, *armature);
        animationData->addMovement(movementData);
        movementData->release();
    }
    return animationData;
}

MovementData* ArmatureXmlDecoder::decodeMovement(const XMLElement& xml, const ArmatureData& armature)
{
    auto* movementData = new MovementData();
    movementData->name = readText(xml, "name");
    // Absent counts leave the defaults of MovementData; present ones are limited by
    // readFrameCount.
    readFrameCount(xml, "dr", movementData->duration);
    readFrameCount(xml, "to", movementData->durationTo);
    readFrameCount(xml, "drTW", movementData->durationTween);
    int loop = 1;
    // Read through a local integer, so only a well-formed "lp" changes the record's flag; any
    // value other than 0 means looping.
    if (readInt(xml, "lp", loop)) {
        movementData->loop = loop != 0;
    }
    decodeTweenEasing(movementData->tweenEasing, xml);

    // Collected before the loop because a child's track may come before its parent's in the file.
    const std::unordered_map<std::string, const XMLElement*> tracks = trackElements(xml);
    for (const XMLElement* track = xml.FirstChildElement("b"); track != nullptr;
         track = track->NextSiblingElement("b")) {
        const char* name = track->Attribute("name");
        // The null test must come first: a track without a name takes the skip path below, and the
        // code after it can rely on name being set.
        const BoneData* boneData = name != nullptr ? armature.getBoneData(name) : nullptr;
        if (boneData == nullptr) {
            engine::log("DataReaderHelper: %s: line %d: a track of movement \"%s\" names no bone of armature \"%s\"; "
                        "it is skipped",
                _context.fileName.c_str(), track->GetLineNum(), movementData->name.c_str(), armature.name.c_str());
            continue;
        }
        if (movementData->getMovementBoneData(name) != nullptr) {
            engine::log("DataReaderHelper: %s: line %d: movement \"%s\" has a second track of bone \"%s\"; "
                        "the first is kept",
                _context.fileName.c_str(), track->GetLineNum(), movementData->name.c_str(), name);
            continue;
        }
        // The parent comes from the armature's bone, not from the track. If the movement has no
        // track for that parent, null is passed on and the key frames stay as written.
        const auto parent = tracks.find(boneData->parentName);
        const XMLElement* parentXml = parent != tracks.end() ? parent->second : nullptr;
        MovementBoneData* movementBoneData = decodeMovementBone(*track, parentXml);
        movementData->addMovementBoneData(movementBoneData);
        movementBoneData->release();
    }
    return movementData;
}

MovementBoneData* ArmatureXmlDecoder::decodeMovementBone(const XMLElement& xml, const XMLElement* parentXml)
{
    auto* track = new MovementBoneData();
    track->name = readText(xml, "name");
    readFloat(xml, "sc", track->scale);
    float delay = 0.0f;
    // A delay of 3 becomes 2 and a delay of 1 becomes 0, while zero and negative values are kept.
    if (readFloat(xml, "dl", delay)) {
        // The editor counts a track's delay from 1.
        track->delay = delay > 0.0f ? delay - 1.0f : delay;
    }

    // Each key frame is re-expressed in the pose of the parent frame in force where it
    // starts: [parentStart, parentStart + parentSpan) is that frame's span.
    const XMLElement* parentFrame = nullptr;
    const XMLElement* nextParentFrame = parentXml != nullptr ? parentXml->FirstChildElement("f") : nullptr;
    const BaseData restPose;
    BaseData parentPose;
    // Times are summed in 64 bits, because many long frames together could overflow an int.
    int64_t parentStart = 0;
    int64_t parentSpan = 0;
    int64_t start = 0;
    for (const XMLElement* frame = xml.FirstChildElement("f"); frame != nullptr;
         frame = frame->NextSiblingElement("f")) {
        FrameData* frameData = decodeFrame(*frame);
        // The child's start never decreases, so one forward walk over the parent's frames is
        // enough. With parent durations 5 and 10, a child frame starting at 6 leaves [0, 5) and
        // settles in [5, 15). When the parent's frames run out, its last pose stays in force.
        while (nextParentFrame != nullptr
            && (parentFrame == nullptr || start < parentStart || start >= parentStart + parentSpan)) {
            parentFrame = nextParentFrame;
            nextParentFrame = nextParentFrame->NextSiblingElement("f");
            // Must come before parentSpan is replaced: the new frame begins where the previous one
            // ended. Both are 0 for the first frame.
            parentStart += parentSpan;
            parentSpan = frameDuration(*parentFrame);
            // Only its place and turn: the parent's scale does not carry over.
            parentPose.copy(&restPose);
            // Read from the XML and not from the parent's decoded frames, which may already have
            // been made relative to a grandparent. The reset to the rest pose keeps absent
            // attributes from inheriting the previous frame's values.
            decodePose(parentPose, *parentFrame);
        }
        if (parentFrame != nullptr) {
            TransformHelp::transformFromParent(*frameData, parentPose);
        }
        // Advanced only after the parent's pose was chosen, because that choice depends on where
        // this frame starts, not where it ends.
        start += frameData->duration;
        track->addFrameData(frameData);
        frameData->release();
    }
    // These steps take the whole track, so they wait until the last frame has been added.
    ArmatureDataRules::setFrameIdsFromDurations(track);
    ArmatureDataRules::unwrapRotations(track);
    ArmatureDataRules::addClosingFrame(track);
    return track;
}

FrameData* ArmatureXmlDecoder::decodeFrame(const XMLElement& xml)
{
    auto* frameData = new FrameData();
    frameData->strMovement = readText(xml, "mov");
    frameData->strEvent = readText(xml, "evt");
    frameData->strSound = readText(xml, "sd");
    frameData->strSoundEffect = readText(xml, "sdE");
    readBool(xml, "tweenFrame", frameData->isTween);
    decodePose(*frameData, xml);
    // The scale is read here and not in decodePose, so a parent pose filled by decodePose keeps a
    // scale of 1.
    readFloat(xml, "cX", frameData->scaleX);
    readFloat(xml, "cY", frameData->scaleY);
    readFloat(xml, "twR", frameData->tweenRotate);
    // The same helper measures the parent's frames in decodeMovementBone, which keeps both tracks
    // on one time line.
    frameData->duration = frameDuration(xml);
    // The limit applies only to an index the file gives; without one the default of FrameData is
    // left untouched.
    if (readInt(xml, "dI", frameData->displayIndex)) {
        frameData->displayIndex = ArmatureDataRules::limitDisplayIndex(frameData->displayIndex, _context.fileName);
    }
    readInt(xml, "z", frameData->zOrder);
    int blendMode = 0;
    if (readInt(xml, "bd", blendMode)) {
        frameData->blendFunc = blendFuncOf(blendMode);
    }
    if (const XMLElement* colorTransform = xml.FirstChildElement("colorTransform")) {
        decodeColorTransform(frameData, *colorTransform);
    }
    decodeTweenEasing(frameData->tweenEasing, xml);
    return frameData;
}

void ArmatureXmlDecoder::decodePose(BaseData& pose, const XMLElement& xml) const
{
    readFloat(xml, positionName("x", "engine_x"), pose.x);
    // The file's y grows downward and the record's upward. The sign is flipped only after a
    // successful read, so a default is not negated.
    if (readFloat(xml, positionName("y", "engine_y"), pose.y)) {
        pose.y = -pose.y;
    }
    float degrees = 0.0f;
    if (readFloat(xml, "kX", degrees)) {
        pose.skewX = degrees * kRadiansPerDegree;
    }
    // Equal kX and kY describe a pure rotation: 90 and 90 become about 1.571 and -1.571, which
    // matches the skewX == -skewY rule of BaseData.
    if (readFloat(xml, "kY", degrees)) {
        pose.skewY = degrees * -kRadiansPerDegree;
    }
}

void ArmatureXmlDecoder::decodeColorTransform(FrameData* frame, const XMLElement& xml)
{
    // The three arrays run in parallel, so their order has to stay the same.
    int* const channels[] = {&frame->a, &frame->r, &frame->g, &frame->b};
    const char* const multipliers[] = {"a", "r", "g", "b"};
    const char* const offsets[] = {"aM", "rM", "gM", "bM"};
    for (int i = 0; i < 4; ++i) {
        int multiplier = kDefaultColorMultiplier;
        int offset = 0;
        readInt(xml, multipliers[i], multiplier);
        readInt(xml, offsets[i], offset);
        // Truncated toward zero, then limited to a channel.
        const double value = std::trunc(offset * kColorOffsetScale + multiplier);
        // An offset of 50 with a multiplier of 20 gives 147.5 and so 147. Clamping precedes the
        // cast because converting a double outside the int range is undefined, and a large offset
        // times 2.55 can exceed it.
        const int channel = static_cast<int>(std::clamp(value, double{INT_MIN}, double{INT_MAX}));
        *channels[i] = ArmatureDataRules::limitColorChannel(channel, multipliers[i], _context.fileName);
    }
    frame->isUseColorInfo = true;
}

void ArmatureXmlDecoder::decodeTweenEasing(int& easing, const XMLElement& xml) const
{
    const char* text = xml.Attribute("twE");
    if (text == nullptr) {
        return;
    }
    // Tested before the numeric read, which would reject "NaN" as not finite and log it.
    if (std::strcmp(text, "NaN") == 0) {
        easing = kTweenEasingLinear;
        return;
    }
    int value = 0;
    if (readInt(xml, "twE", value)) {
        // The editor's sine ease-out is the engine's ease-in-out.
        easing = value == kTweenEasingSineOut ? kTweenEasingSineInOut : value;
    }
}

int ArmatureXmlDecoder::frameDuration(const XMLElement& xml) const
{
    int duration = 1;
    readFrameCount(xml, "dr", duration);
    return duration;
}

// Turns the pivot into fractions. A pivot of 10, 20 in a 40 by 80 texture gives pivotX 0.25 and
// pivotY (80 - 20) / 80 = 0.75, now measured from the bottom.
TextureData* ArmatureXmlDecoder::decodeTexture(const XMLElement& xml)
{
    auto* textureData = new TextureData();
    textureData->name = readText(xml, "name");
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // Both results are kept because a pivot is used only when the two axes are present; the size
    // test also prevents a division by zero.
    const bool hasPivotX = readFloat(xml, positionName("pX", "engine_pX"), pivotX);
    const bool hasPivotY = readFloat(xml, positionName("pY", "engine_pY"), pivotY);
    readFloat(xml, "width", width);
    readFloat(xml, "height", height);
    // The pivot is stored as a fraction of the size, from the top in the file.
    if (hasPivotX && hasPivotY && width > 0.0f && height > 0.0f) {
        textureData->pivotX = pivotX / width;
        textureData->pivotY = (height - pivotY) / height;
    } else {
        engine::log("DataReaderHelper: %s: line %d: texture \"%s\" lacks a pivot or a positive size; "
                    "it is anchored at its centre",
            _context.fileName.c_str(), xml.GetLineNum(), textureData->name.c_str());
    }
    for (const XMLElement* contour = xml.FirstChildElement("con"); contour != nullptr;
         contour = contour->NextSiblingElement("con")) {
        ContourData* contourData = decodeContour(*contour);
        textureData->addContourData(contourData);
        contourData->release();
    }
    return textureData;
}

ContourData* ArmatureXmlDecoder::decodeContour(const XMLElement& xml)
{
    auto* contourData = new ContourData();
    for (const XMLElement* vertex = xml.FirstChildElement("con_vt"); vertex != nullptr;
         vertex = vertex->NextSiblingElement("con_vt")) {
        float x = 0.0f;
        float y = 0.0f;
        readFloat(*vertex, "x", x);
        readFloat(*vertex, "y", y);
        // Contour points change to y up as well, to agree with poses. A vertex lacking a
        // coordinate is still added, with 0 in its place.
        contourData->addVertex(engine::Vec2(x, -y));
    }
    return contourData;
}

const char* ArmatureXmlDecoder::positionName(const char* plain, const char* engine) const
{
    return _context.toolVersion >= ArmatureFileContext::kToolVersionEngineNames ? engine : plain;
}

// An absent attribute fails silently, while a malformed or out-of-range one is logged. number may
// have been written even when the range test fails, so callers pass a local and copy it only on
// success.
bool ArmatureXmlDecoder::readNumber(const XMLElement& xml, const char* name, double lowest, double highest,
    const char* expected, double& number) const
{
    const char* text = xml.Attribute(name);
    if (text == nullptr) {
        return false;
    }
    if (!parseDecimal(text, number) || number < lowest || number > highest) {
        logMalformed(xml, name, text, expected);
        return false;
    }
    return true;
}

bool ArmatureXmlDecoder::readFloat(const XMLElement& xml, const char* name, float& value) const
{
    double number = 0.0;
    // The range keeps the narrowing cast defined: 1e39 fits a double but not a float, and is
    // logged and ignored.
    if (!readNumber(xml, name, -FLT_MAX, FLT_MAX, "a number", number)) {
        return false;
    }
    value = static_cast<float>(number);
    return true;
}

bool ArmatureXmlDecoder::readInt(const XMLElement& xml, const char* name, int& value) const
{
    // A fraction is cut off, as the editor's own reader does.
    double number = 0.0;
    if (!readNumber(xml, name, INT_MIN, INT_MAX, "a whole number", number)) {
        return false;
    }
    // The range check makes this cast valid. It truncates toward zero, so 2.9 becomes 2 and -2.9
    // becomes -2.
    value = static_cast<int>(number);
    return true;
}

bool ArmatureXmlDecoder::readBool(const XMLElement& xml, const char* name, bool& value) const
{
    const char* text = xml.Attribute(name);
    if (text == nullptr) {
        return false;
    }
    // Only these three spellings of each word count; other text goes on to the numeric read, where
    // 0 is false and any other number is true.
    for (const char* word : {"true", "True", "TRUE", "false", "False", "FALSE"}) {
        if (std::strcmp(text, word) == 0) {
            value = text[0] == 't' || text[0] == 'T';
            return true;
        }
    }
    double number = 0.0;
    if (!readNumber(xml, name, -DBL_MAX, DBL_MAX, "true, false or a number", number)) {
        return false;
    }
    value = number != 0.0;
    return true;
}

void ArmatureXmlDecoder::readFrameCount(const XMLElement& xml, const char* name, int& value) const
{
    int count = 0;
    if (readInt(xml, name, count)) {
        const std::string owner = std::string("<") + xml.Name() + "> at line " + std::to_string(xml.GetLineNum());
        value = ArmatureDataRules::limitFrameCount(count, name, owner.c_str(), _context.fileName);
    }
}

std::string ArmatureXmlDecoder::readText(const XMLElement& xml, const char* name)
{
    // An absent attribute and an empty one both give an empty string, so callers cannot tell them
    // apart.
    const char* text = xml.Attribute(name);
    return text != nullptr ? std::string(text) : std::string();
}

void ArmatureXmlDecoder::logMalformed(const XMLElement& xml, const char* name, const char* text,
    const char* expected) const
{
    engine::log("DataReaderHelper: %s: line %d: \"%s\" of <%s> is \"%s\", not %s; it is ignored",
        _context.fileName.c_str(), xml.GetLineNum(), name, xml.Name(), text, expected);
}

} // namespace editor
