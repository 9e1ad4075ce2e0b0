/*
 * Walks a JSON armature file's objects from the top down and builds the matching records: armature
 * to bones to displays, animation to movements to tracks to key frames, texture to contours. Each
 * level creates its record, decodes the children, adds those that are not null and releases its
 * own reference to them. The shared context supplies the file name for log lines, the position
 * scale and the data version. decodeArmature writes that version, and poses, key frames and tracks
 * decoded afterwards are interpreted by it, so armatures have to be decoded before the animations
 * that depend on them.
 */
#include "engine/editor-data/ArmatureJsonDecoder.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/editor-data/ArmatureDataRules.h"
#include "engine/editor-data/ArmatureDisplayData.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/ParticleDisplayData.h"
#include "engine/editor-data/SpriteDisplayData.h"

namespace editor {

// The context is held by reference: it must outlive the decoder, and changes made to it between
// calls affect the next decode.
ArmatureJsonDecoder::ArmatureJsonDecoder(ArmatureFileContext& context)
    : _context(context)
    , _dic(DictionaryHelper::getInstance())
{
}

// Called before any key is read, since rapidjson looks up members only in objects. Callers turn
// false into a null record or skip the element, so one bad entry does not stop its siblings from
// loading.
bool ArmatureJsonDecoder::expectObject(const rapidjson::Value& json, const char* what) const
{
    if (json.IsObject()) {
        return true;
    }
    engine::log("DataReaderHelper: %s: %s that is not an object is skipped", _context.fileName.c_str(), what);
    return false;
}

ArmatureData* ArmatureJsonDecoder::decodeArmature(const rapidjson::Value& json)
{
    if (!expectObject(json, "an armature")) {
        return nullptr;
    }
    auto* armatureData = new ArmatureData();
    armatureData->name = _dic->getStringValue(json, "name", "");
    const float version = _dic->getFloatValue(json, "version", ArmatureFileContext::kDefaultDataVersion);
    armatureData->dataVersion = version;
    // Must be set before the bones are decoded, because decodeNode consults it to decide whether a
    // pose's colour is read. It stays in force after this call for the animations that follow.
    _context.dataVersion = version;

    const int count = _dic->getArrayCount(json, "bone_data", 0);
    for (int i = 0; i < count; ++i) {
        BoneData* boneData = decodeBone(_dic->getSubDictionary(json, "bone_data", i));
        if (boneData != nullptr) {
            armatureData->addBoneData(boneData);
            // The new record starts with one reference, held here. Once the armature has taken the
            // bone, that reference is given back, so the bone lives as long as its owner. The
            // other decode loops follow the same pattern.
            boneData->release();
        }
    }
    // Runs after the last bone is added, since parents are looked up by name across the whole
    // armature. On a parent cycle the armature has already been released and null is passed on.
    return ArmatureDataRules::checkBoneParents(armatureData, _context.fileName);
}

BoneData* ArmatureJsonDecoder::decodeBone(const rapidjson::Value& json)
{
    if (!expectObject(json, "a bone")) {
        return nullptr;
    }
    auto* boneData = new BoneData();
    // Bones share the pose keys with key frames, so the position scale and the colour rule are the
    // same for both.
    decodeNode(boneData, json);
    boneData->name = _dic->getStringValue(json, "name", "");
    boneData->parentName = _dic->getStringValue(json, "parent", "");

    const int count = _dic->getArrayCount(json, "display_data", 0);
    for (int i = 0; i < count; ++i) {
        DisplayData* displayData = decodeBoneDisplay(_dic->getSubDictionary(json, "display_data", i));
        if (displayData != nullptr) {
            boneData->addDisplayData(displayData);
            displayData->release();
        }
    }
    return boneData;
}

DisplayData* ArmatureJsonDecoder::decodeBoneDisplay(const rapidjson::Value& json)
{
    if (!expectObject(json, "a display")) {
        return nullptr;
    }
    // A display without a "displayType" is taken as a sprite.
    const int displayType = _dic->getIntValue(json, "displayType", static_cast<int>(DisplayType::SPRITE));
    switch (static_cast<DisplayType>(displayType)) {
    case DisplayType::SPRITE: {
        auto* sprite = new SpriteDisplayData();
        sprite->displayName = _dic->getStringValue(json, "name", "");
        // Only element 0 of "skin_data" is used. If it is not an object, the skin keeps the values
        // it was constructed with.
        const rapidjson::Value& skin = _dic->getSubDictionary(json, "skin_data", 0);
        if (skin.IsObject()) {
            BaseData& skinData = sprite->skinData;
            // Only the position is multiplied by the content scale: an x of 10 at scale 0.5
            // becomes 5. Scale factors and skews do not depend on it and are taken as written.
            skinData.x = _dic->getFloatValue(skin, "x", 0.0f) * _context.contentScale;
            skinData.y = _dic->getFloatValue(skin, "y", 0.0f) * _context.contentScale;
            skinData.scaleX = _dic->getFloatValue(skin, "cX", 1.0f);
            skinData.scaleY = _dic->getFloatValue(skin, "cY", 1.0f);
            skinData.skewX = _dic->getFloatValue(skin, "kX", 0.0f);
            skinData.skewY = _dic->getFloatValue(skin, "kY", 0.0f);
        }
        return sprite;
    }
    case DisplayType::ARMATURE: {
        auto* armature = new ArmatureDisplayData();
        armature->displayName = _dic->getStringValue(json, "name", "");
        return armature;
    }
    case DisplayType::PARTICLE: {
        auto* particle = new ParticleDisplayData();
        // The null default tells a missing "plist" from a present one; without the key,
        // displayName is left unset rather than becoming the bare folder. With base path "fx/" and
        // "fire.plist" the name is "fx/fire.plist".
        const char* plist = _dic->getStringValue(json, "plist", nullptr);
        if (plist != nullptr) {
            particle->displayName = _context.basePath + plist;
        }
        return particle;
    }
    default: {
        // An unknown kind keeps its number and shows nothing.
        auto* unknown = new SpriteDisplayData();
        unknown->displayType = static_cast<DisplayType>(displayType);
        return unknown;
    }
    }
}

AnimationData* ArmatureJsonDecoder::decodeAnimation(const rapidjson::Value& json)
{
    if (!expectObject(json, "an animation")) {
        return nullptr;
    }
    auto* animationData = new AnimationData();
    animationData->name = _dic->getStringValue(json, "name", "");

    const int count = _dic->getArrayCount(json, "mov_data", 0);
    for (int i = 0; i < count; ++i) {
        // A movement that is refused comes back null and is left out; the animation keeps the
        // rest.
        MovementData* movementData = decodeMovement(_dic->getSubDictionary(json, "mov_data", i));
        if (movementData != nullptr) {
            animationData->addMovement(movementData);
            movementData->release();
        }
    }
    return animationData;
}

MovementData* ArmatureJsonDecoder::decodeMovement(const rapidjson::Value& json)
{
    if (!expectObject(json, "a movement")) {
        return nullptr;
    }
    auto* movementData = new MovementData();
    movementData->name = _dic->getStringValue(json, "name", "");
    const std::string owner = "movement \"" + movementData->name + "\"";
    // Points into owner, which therefore has to stay alive and unchanged until the last frameCount
    // call below.
    const char* name = owner.c_str();
    movementData->loop = _dic->getBooleanValue(json, "lp", true);
    movementData->durationTween = frameCount(_dic->getIntValue(json, "drTW", 0), "drTW", name);
    movementData->durationTo = frameCount(_dic->getIntValue(json, "to", 0), "to", name);
    movementData->duration = frameCount(_dic->getIntValue(json, "dr", 0), "dr", name);
    // "sc" counts only when "dr" is present too; a movement without a duration plays at scale 1.
    movementData->scale = _dic->checkObjectExist(json, "dr") ? _dic->getFloatValue(json, "sc", 1.0f) : 1.0f;
    movementData->tweenEasing = _dic->getIntValue(json, "twE", 0);

    const int count = _dic->getArrayCount(json, "mov_bone_data", 0);
    for (int i = 0; i < count; ++i) {
        MovementBoneData* track = decodeMovementBone(_dic->getSubDictionary(json, "mov_bone_data", i));
        if (track != nullptr) {
            movementData->addMovementBoneData(track);
            track->release();
        }
    }
    return movementData;
}

MovementBoneData* ArmatureJsonDecoder::decodeMovementBone(const rapidjson::Value& json)
{
    if (!expectObject(json, "a bone track")) {
        return nullptr;
    }
    auto* track = new MovementBoneData();
    track->delay = _dic->getFloatValue(json, "dl", 0.0f);
    track->name = _dic->getStringValue(json, "name", "");

    const int count = _dic->getArrayCount(json, "frame_data", 0);
    for (int i = 0; i < count; ++i) {
        FrameData* frameData = decodeFrame(_dic->getSubDictionary(json, "frame_data", i));
        if (frameData != nullptr) {
            // appendFrame may refuse a frame that runs backwards. The release below is right in
            // both cases: it frees a refused frame and leaves an accepted one to the track.
            ArmatureDataRules::appendFrame(track, frameData, _context.dataVersion, _context.fileName);
            frameData->release();
        }
    }
    // Has to wait for the last frame, because old data needs the full list of durations to work
    // out the indexes and the closing frame.
    ArmatureDataRules::finishTrack(track, _context.dataVersion);
    return track;
}

FrameData* ArmatureJsonDecoder::decodeFrame(const rapidjson::Value& json)
{
    if (!expectObject(json, "a key frame")) {
        return nullptr;
    }
    auto* frameData = new FrameData();
    decodeNode(frameData, json);
    frameData->tweenEasing = _dic->getIntValue(json, "twE", 0);
    frameData->displayIndex = ArmatureDataRules::limitDisplayIndex(_dic->getIntValue(json, "dI", 0), _context.fileName);

    // Missing factors default to straight alpha. The pair is checked together, so one bad factor
    // discards both.
    ArmatureDataRules::setBlendFunc(frameData, _dic->getIntValue(json, "bd_src", GL_SRC_ALPHA),
        _dic->getIntValue(json, "bd_dst", GL_ONE_MINUS_SRC_ALPHA), _context.fileName);
    frameData->isTween = _dic->getBooleanValue(json, "tweenFrame", true);
    frameData->strEvent = _dic->getStringValue(json, "evt", "");

    // Only one of the two keys is read. A version 0.2 file gives a duration, 1 when absent, which
    // finishTrack later turns into an index; a version 1.0 file gives the index directly, 0 when
    // absent.
    if (_context.dataVersion < ArmatureFileContext::kVersionCombined) {
        frameData->duration = frameCount(_dic->getIntValue(json, "dr", 1), "dr", "a key frame");
    } else {
        frameData->frameID = frameCount(_dic->getIntValue(json, "fi", 0), "fi", "a key frame");
    }

    // The parameters are kept, but their count stays 0 as in every form of the file:
    // copies of the frame, which the tween plays, therefore carry none.
    const int count = _dic->getArrayCount(json, "twEP", 0);
    frameData->easingParams.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        frameData->easingParams.push_back(_dic->getFloatValueFromArray(json, "twEP", i, 0.0f));
    }
    return frameData;
}

TextureData* ArmatureJsonDecoder::decodeTexture(const rapidjson::Value& json)
{
    if (!expectObject(json, "a texture")) {
        return nullptr;
    }
    auto* textureData = new TextureData();
    textureData->name = _dic->getStringValue(json, "name", "");
    // Sizes, pivots and contour vertices are kept as written; the content scale is not applied to
    // them.
    textureData->width = _dic->getFloatValue(json, "width", 0.0f);
    textureData->height = _dic->getFloatValue(json, "height", 0.0f);
    textureData->pivotX = _dic->getFloatValue(json, "pX", 0.0f);
    textureData->pivotY = _dic->getFloatValue(json, "pY", 0.0f);

    const int count = _dic->getArrayCount(json, "contour_data", 0);
    for (int i = 0; i < count; ++i) {
        ContourData* contourData = decodeContour(_dic->getSubDictionary(json, "contour_data", i));
        if (contourData != nullptr) {
            textureData->addContourData(contourData);
            contourData->release();
        }
    }
    return textureData;
}

ContourData* ArmatureJsonDecoder::decodeContour(const rapidjson::Value& json)
{
    if (!expectObject(json, "a contour")) {
        return nullptr;
    }
    // Reading from the last vertex to the first reverses the order: a, b, c is stored as c, b, a.
    // An empty or missing array starts the loop at -1, and the contour has no vertices.
    auto* contourData = new ContourData();
    // The editor writes the vertices in the opposite winding.
    for (int i = _dic->getArrayCount(json, "vertex", 0) - 1; i >= 0; --i) {
        const rapidjson::Value& vertex = _dic->getDictionaryFromArray(json, "vertex", i);
        if (!expectObject(vertex, "a contour vertex")) {
            // Only the bad vertex is dropped; the contour joins its neighbours directly.
            continue;
        }
        contourData->addVertex(
            engine::Vec2(_dic->getFloatValue(vertex, "x", 0.0f), _dic->getFloatValue(vertex, "y", 0.0f)));
    }
    return contourData;
}

void ArmatureJsonDecoder::decodeNode(BaseData* node, const rapidjson::Value& json)
{
    node->x = _dic->getFloatValue(json, "x", 0.0f) * _context.contentScale;
    node->y = _dic->getFloatValue(json, "y", 0.0f) * _context.contentScale;
    node->zOrder = _dic->getIntValue(json, "z", 0);
    node->skewX = _dic->getFloatValue(json, "kX", 0.0f);
    node->skewY = _dic->getFloatValue(json, "kY", 0.0f);
    // Scale defaults to 1 while the other pose values default to 0, so a pose without keys leaves
    // its node unchanged.
    node->scaleX = _dic->getFloatValue(json, "cX", 1.0f);
    node->scaleY = _dic->getFloatValue(json, "cY", 1.0f);
    // Older files keep a pose's colour in element 0 of an array pose; poses are objects,
    // so only the "color" member of newer files ever colours one.
    if (_context.dataVersion >= ArmatureFileContext::kVersionColorMember && _dic->checkObjectExist(json, "color")) {
        decodeColor(node, _dic->getSubDictionary(json, "color"));
    }
}

void ArmatureJsonDecoder::decodeColor(BaseData* node, const rapidjson::Value& color)
{
    if (!color.IsObject()) {
        engine::log("DataReaderHelper: %s: a \"color\" that is not an object is ignored", _context.fileName.c_str());
        return;
    }
    // The two arrays run in parallel, so their order must match. A missing channel is 255: {"a":
    // 128, "r": 300} gives alpha 128 and 255 for red, green and blue.
    int* const channels[] = {&node->a, &node->r, &node->g, &node->b};
    const char* const keys[] = {"a", "r", "g", "b"};
    for (int i = 0; i < 4; ++i) {
        *channels[i] =
            ArmatureDataRules::limitColorChannel(_dic->getIntValue(color, keys[i], 255), keys[i], _context.fileName);
    }
    // Set only once a valid colour object has been read, so a pose without one is not marked as
    // coloured.
    node->isUseColorInfo = true;
}

int ArmatureJsonDecoder::frameCount(int value, const char* what, const char* owner) const
{
    return ArmatureDataRules::limitFrameCount(value, what, owner, _context.fileName);
}

} // namespace editor
