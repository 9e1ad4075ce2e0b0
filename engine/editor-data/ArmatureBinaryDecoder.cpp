/*
 * Walks the node tree of a binary armature file and builds armature, animation and texture records
 * from it. The public decoders descend through the private ones, and a parent adds each finished
 * child and then drops the reference the child was created with. Children are mostly matched by
 * name, but an armature, a display, a colour and a vertex are read by position. The shared context
 * supplies the file name for logs, the content scale, the base path and the data version.
 * decodeArmature writes that version and the bone, colour and key frame decoding reads it, so the
 * armature has to be decoded before the animations that depend on it.
 */
#include "engine/editor-data/ArmatureBinaryDecoder.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/NumberUtils.h"
#include "engine/editor-data/ArmatureDataRules.h"
#include "engine/editor-data/ArmatureDisplayData.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/editor-data/ParticleDisplayData.h"
#include "engine/editor-data/SpriteDisplayData.h"

namespace editor {

namespace {

// Compares the text exactly, case included, so "kX" and "kx" are different keys.
bool named(const char* name, const char* key)
{
    return std::strcmp(name, key) == 0;
}

} // namespace

ArmatureBinaryDecoder::ArmatureBinaryDecoder(ArmatureFileContext& context, const LayoutBinaryLoader& loader)
    : _context(context)
    , _loader(loader)
{
}

// Numbers are stored as text in the nodes, so each read parses the node's value again.
float ArmatureBinaryDecoder::floatOf(const LayoutBinaryNode& node) const
{
    return static_cast<float>(engine::utils::atof(node.getValue(_loader)));
}

int ArmatureBinaryDecoder::intOf(const LayoutBinaryNode& node) const
{
    return std::atoi(node.getValue(_loader));
}

// An empty text counts as true, just like "1". Any other text is false, so "0" and "true" both
// give false.
bool ArmatureBinaryDecoder::flagOf(const LayoutBinaryNode& node) const
{
    const char* value = node.getValue(_loader);
    return *value == '\0' || std::strcmp(value, "1") == 0;
}

const char* ArmatureBinaryDecoder::nameOf(const LayoutBinaryNode& node) const
{
    return node.getName(_loader);
}

ArmatureData* ArmatureBinaryDecoder::decodeArmature(const LayoutBinaryNode& node)
{
    // Read by position: 1 the version, 2 the name, 3 the bones.
    auto* armatureData = new ArmatureData();
    // Stays in force when the node has no child at position 1.
    float version = ArmatureFileContext::kDefaultDataVersion;
    if (const LayoutBinaryNode* child = node.getChild(_loader, 1)) {
        version = floatOf(*child);
    }
    armatureData->dataVersion = version;
    // Has to be set before the bones are read, because decodeBone and decodePoseKey choose where
    // to look for a colour by this version.
    _context.dataVersion = version;
    if (const LayoutBinaryNode* child = node.getChild(_loader, 2)) {
        armatureData->name = child->getValue(_loader);
    }
    if (const LayoutBinaryNode* bones = node.getChild(_loader, 3)) {
        for (int i = 0; i < bones->getChildNum(); ++i) {
            if (BoneData* boneData = decodeBone(*bones->getChild(_loader, i))) {
                armatureData->addBoneData(boneData);
                // The record starts with one reference from new. Once the armature's map holds the
                // bone, that first reference is given up, leaving the armature as the owner.
                boneData->release();
            }
        }
    }
    // Runs after the loop so that every bone is present, wherever a parent stands in the file
    // relative to its children. The caller receives what the check returns, which need not be the
    // record built above.
    return ArmatureDataRules::checkBoneParents(armatureData, _context.fileName);
}

// Tries one child as a pose key and tells the caller whether it was used. Bones and key frames
// call this first and compare their own keys only after a false, while skins ignore the result.
bool ArmatureBinaryDecoder::decodePoseKey(BaseData* pose, const LayoutBinaryNode& child)
{
    const char* name = nameOf(child);
    if (named(name, "x")) {
        // Positions are scaled on reading, whereas skew and scale are stored as they are. With a
        // content scale of 0.5, an x of "40" becomes 20.
        pose->x = floatOf(child) * _context.contentScale;
    } else if (named(name, "y")) {
        pose->y = floatOf(child) * _context.contentScale;
    } else if (named(name, "z")) {
        pose->zOrder = intOf(child);
    } else if (named(name, "kX")) {
        pose->skewX = floatOf(child);
    } else if (named(name, "kY")) {
        pose->skewY = floatOf(child);
    } else if (named(name, "cX")) {
        pose->scaleX = floatOf(child);
    } else if (named(name, "cY")) {
        pose->scaleY = floatOf(child);
    } else if (named(name, "color") && _context.dataVersion >= ArmatureFileContext::kVersionColorMember) {
        // In a file older than kVersionColorMember a "color" child does not reach this branch. It
        // yields false, and since no caller knows the key either, it is passed over.
        decodeColor(pose, child);
    } else {
        return false;
    }
    return true;
}

void ArmatureBinaryDecoder::decodeColor(BaseData* pose, const LayoutBinaryNode& color)
{
    // Set before the shape is checked, so even a malformed colour marks the pose as coloured while
    // its channels keep the values they had.
    pose->isUseColorInfo = true;
    // The loop below reads positions 0 to 3 without a null check and relies on this test for
    // exactly four children.
    if (color.getType(_loader) != LayoutBinaryNode::kObject || color.getChildNum() != 4) {
        engine::log("DataReaderHelper: %s: a colour without its four values keeps white", _context.fileName.c_str());
        return;
    }
    // Position alone decides the channel, and the key texts serve only as labels for
    // limitColorChannel. Values 255, 10, 20, 30 are handed over as a 255, r 10, g 20 and b 30.
    int* const channels[] = {&pose->a, &pose->r, &pose->g, &pose->b};
    const char* const keys[] = {"a", "r", "g", "b"};
    for (int i = 0; i < 4; ++i) {
        *channels[i] =
            ArmatureDataRules::limitColorChannel(intOf(*color.getChild(_loader, i)), keys[i], _context.fileName);
    }
}

BoneData* ArmatureBinaryDecoder::decodeBone(const LayoutBinaryNode& node)
{
    auto* boneData = new BoneData();
    // Older files keep a pose's colour in its first child.
    const LayoutBinaryNode* first = node.getChild(_loader, 0);
    // A first child without children is a plain value and not a colour, so it is left to the loop
    // below.
    if (_context.dataVersion < ArmatureFileContext::kVersionColorMember && first != nullptr
        && first->getChildNum() > 0) {
        decodeColor(boneData, *first);
    }
    for (int i = 0; i < node.getChildNum(); ++i) {
        const LayoutBinaryNode& child = *node.getChild(_loader, i);
        const char* name = nameOf(child);
        // A child used as a pose key needs no further comparison. The remaining names belong to
        // the bone itself, and an unknown one is skipped silently.
        if (decodePoseKey(boneData, child)) {
            continue;
        }
        if (named(name, "name")) {
            boneData->name = child.getValue(_loader);
        } else if (named(name, "parent")) {
            boneData->parentName = child.getValue(_loader);
        } else if (named(name, "display_data")) {
            for (int k = 0; k < child.getChildNum(); ++k) {
                // A refused display leaves no placeholder, so the next accepted one is added
                // directly after the last one that was kept.
                if (DisplayData* displayData = decodeBoneDisplay(*child.getChild(_loader, k))) {
                    boneData->addDisplayData(displayData);
                    displayData->release();
                }
            }
        }
    }
    return boneData;
}

// Relies on a fixed layout: position 0 holds the display name, 1 the kind and, for a sprite, 2 the
// list of skins. Only a particle's plist is looked up by name.
DisplayData* ArmatureBinaryDecoder::decodeBoneDisplay(const LayoutBinaryNode& node)
{
    const LayoutBinaryNode* kind = node.getChild(_loader, 1);
    // The name is checked as well as the position, so that an element with a different layout is
    // not taken for a display and its text read as a kind.
    if (kind == nullptr || !named(nameOf(*kind), "displayType")) {
        engine::log("DataReaderHelper: %s: a display without its \"displayType\" is skipped",
            _context.fileName.c_str());
        return nullptr;
    }
    const int displayType = intOf(*kind);
    const LayoutBinaryNode* first = node.getChild(_loader, 0);
    const char* displayName = first != nullptr ? first->getValue(_loader) : "";
    switch (static_cast<DisplayType>(displayType)) {
    case DisplayType::SPRITE: {
        auto* sprite = new SpriteDisplayData();
        sprite->displayName = displayName;
        const LayoutBinaryNode* skins = node.getChild(_loader, 2);
        // Only the first skin of the list is used. If the list or its first entry is missing,
        // skinData stays as constructed.
        if (const LayoutBinaryNode* skin = skins != nullptr ? skins->getChild(_loader, 0) : nullptr) {
            for (int i = 0; i < skin->getChildNum(); ++i) {
                const LayoutBinaryNode& child = *skin->getChild(_loader, i);
                // A skin has no z order or colour.
                if (!named(nameOf(child), "z") && !named(nameOf(child), "color")) {
                    decodePoseKey(&sprite->skinData, child);
                }
            }
        }
        return sprite;
    }
    case DisplayType::ARMATURE: {
        auto* armature = new ArmatureDisplayData();
        armature->displayName = displayName;
        return armature;
    }
    case DisplayType::PARTICLE: {
        auto* particle = new ParticleDisplayData();
        if (const LayoutBinaryNode* plist = node.findChild(_loader, "plist")) {
            // The particle is named by its plist path and not by the text at position 0. With a
            // base path of "fx/", the value "fire.plist" gives "fx/fire.plist". Without a plist
            // child the name is left unset.
            particle->displayName = _context.basePath + plist->getValue(_loader);
        }
        return particle;
    }
    default: {
        // An unknown kind keeps its number and shows nothing.
        auto* unknown = new SpriteDisplayData();
        // The sprite record is only a carrier here: the number from the file replaces its own
        // kind, and the name read above is not copied into it.
        unknown->displayType = static_cast<DisplayType>(displayType);
        return unknown;
    }
    }
}

// Builds the animation from its name and its "mov_data" list, passing each entry to
// decodeMovement. Children with other names are ignored, and a missing list gives an animation
// without movements.
AnimationData* ArmatureBinaryDecoder::decodeAnimation(const LayoutBinaryNode& node)
{
    auto* animationData = new AnimationData();
    for (int i = 0; i < node.getChildNum(); ++i) {
        const LayoutBinaryNode& child = *node.getChild(_loader, i);
        if (named(nameOf(child), "name")) {
            animationData->name = child.getValue(_loader);
        } else if (named(nameOf(child), "mov_data")) {
            for (int k = 0; k < child.getChildNum(); ++k) {
                if (MovementData* movementData = decodeMovement(*child.getChild(_loader, k))) {
                    animationData->addMovement(movementData);
                    movementData->release();
                }
            }
        }
    }
    return animationData;
}

MovementData* ArmatureBinaryDecoder::decodeMovement(const LayoutBinaryNode& node)
{
    auto* movementData = new MovementData();
    const std::string& fileName = _context.fileName;
    for (int i = 0; i < node.getChildNum(); ++i) {
        const LayoutBinaryNode& child = *node.getChild(_loader, i);
        const char* name = nameOf(child);
        if (named(name, "name")) {
            movementData->name = child.getValue(_loader);
        } else if (named(name, "lp")) {
            // Goes through flagOf, so an "lp" that is present but has an empty text makes the
            // movement loop. Without the key the record's own default stays.
            movementData->loop = flagOf(child);
        } else if (named(name, "drTW")) {
            // The three frame counts of a movement pass through limitFrameCount, which gets the
            // key and the words "a movement" along with the value. The scale and the easing are
            // stored unchecked.
            movementData->durationTween = ArmatureDataRules::limitFrameCount(intOf(child), name, "a movement", fileName);
        } else if (named(name, "to")) {
            movementData->durationTo = ArmatureDataRules::limitFrameCount(intOf(child), name, "a movement", fileName);
        } else if (named(name, "dr")) {
            movementData->duration = ArmatureDataRules::limitFrameCount(intOf(child), name, "a movement", fileName);
        } else if (named(name, "sc")) {
            movementData->scale = floatOf(child);
        } else if (named(name, "twE")) {
            movementData->tweenEasing = intOf(child);
        } else if (named(name, "mov_bone_data")) {
            for (int k = 0; k < child.getChildNum(); ++k) {
                if (MovementBoneData* track = decodeMovementBone(*child.getChild(_loader, k))) {
                    movementData->addMovementBoneData(track);
                    track->release();
                }
            }
        }
    }
    return movementData;
}

// Collects the key frames of one bone in file order. The frames go through ArmatureDataRules
// instead of straight into the track, because their timing depends on the data version.
MovementBoneData* ArmatureBinaryDecoder::decodeMovementBone(const LayoutBinaryNode& node)
{
    auto* track = new MovementBoneData();
    for (int i = 0; i < node.getChildNum(); ++i) {
        const LayoutBinaryNode& child = *node.getChild(_loader, i);
        const char* name = nameOf(child);
        if (named(name, "name")) {
            track->name = child.getValue(_loader);
        } else if (named(name, "dl")) {
            track->delay = floatOf(child);
        } else if (named(name, "frame_data")) {
            for (int k = 0; k < child.getChildNum(); ++k) {
                if (FrameData* frameData = decodeFrame(*child.getChild(_loader, k))) {
                    ArmatureDataRules::appendFrame(track, frameData, _context.dataVersion, _context.fileName);
                    frameData->release();
                }
            }
        }
    }
    // Must follow the last appendFrame, since it works on the whole track. It also runs for a
    // track that received no frames.
    ArmatureDataRules::finishTrack(track, _context.dataVersion);
    return track;
}

FrameData* ArmatureBinaryDecoder::decodeFrame(const LayoutBinaryNode& node)
{
    auto* frameData = new FrameData();
    // Selects which timing key counts. Below kVersionCombined a frame carries its length in "dr"
    // and "fi" is ignored; from that version on the frame number in "fi" is read and "dr" is
    // ignored.
    const bool oldFrames = _context.dataVersion < ArmatureFileContext::kVersionCombined;
    const std::string& fileName = _context.fileName;
    // Both factors are held in locals because they arrive as separate children in either order and
    // are applied as a pair after the loop. A factor missing from the file keeps the usual alpha
    // blending value: a lone "bd_dst" of 1, which is GL_ONE, gives GL_SRC_ALPHA with GL_ONE.
    int source = GL_SRC_ALPHA;
    int destination = GL_ONE_MINUS_SRC_ALPHA;
    for (int i = 0; i < node.getChildNum(); ++i) {
        const LayoutBinaryNode& child = *node.getChild(_loader, i);
        if (decodePoseKey(frameData, child)) {
            continue;
        }
        const char* name = nameOf(child);
        if (named(name, "twE")) {
            frameData->tweenEasing = intOf(child);
        } else if (named(name, "dI")) {
            // The index is passed through limitDisplayIndex before it is stored, so the record
            // holds that result and not the raw number.
            frameData->displayIndex = ArmatureDataRules::limitDisplayIndex(intOf(child), fileName);
        } else if (named(name, "bd_src")) {
            source = intOf(child);
        } else if (named(name, "bd_dst")) {
            destination = intOf(child);
        } else if (named(name, "tweenFrame")) {
            frameData->isTween = flagOf(child);
        } else if (named(name, "evt")) {
            frameData->strEvent = child.getValue(_loader);
        } else if (named(name, "dr") && oldFrames) {
            frameData->duration = ArmatureDataRules::limitFrameCount(intOf(child), name, "a key frame", fileName);
        } else if (named(name, "fi") && !oldFrames) {
            frameData->frameID = ArmatureDataRules::limitFrameCount(intOf(child), name, "a key frame", fileName);
        } else if (named(name, "twEP")) {
            // Kept, with the count left at 0 as in the JSON form.
            for (int k = 0; k < child.getChildNum(); ++k) {
                frameData->easingParams.push_back(floatOf(*child.getChild(_loader, k)));
            }
        }
    }
    // Called for every frame, including one without blend keys, which then gets the default pair.
    ArmatureDataRules::setBlendFunc(frameData, source, destination, fileName);
    return frameData;
}

TextureData* ArmatureBinaryDecoder::decodeTexture(const LayoutBinaryNode& node)
{
    auto* textureData = new TextureData();
    for (int i = 0; i < node.getChildNum(); ++i) {
        const LayoutBinaryNode& child = *node.getChild(_loader, i);
        const char* name = nameOf(child);
        if (named(name, "name")) {
            textureData->name = child.getValue(_loader);
        } else if (named(name, "width")) {
            // Size and pivot are stored as read; unlike pose positions they are not multiplied by
            // the content scale.
            textureData->width = floatOf(child);
        } else if (named(name, "height")) {
            textureData->height = floatOf(child);
        } else if (named(name, "pX")) {
            textureData->pivotX = floatOf(child);
        } else if (named(name, "pY")) {
            textureData->pivotY = floatOf(child);
        } else if (named(name, "contour_data")) {
            for (int k = 0; k < child.getChildNum(); ++k) {
                if (ContourData* contourData = decodeContour(*child.getChild(_loader, k))) {
                    textureData->addContourData(contourData);
                    contourData->release();
                }
            }
        }
    }
    return textureData;
}

ContourData* ArmatureBinaryDecoder::decodeContour(const LayoutBinaryNode& node)
{
    auto* contourData = new ContourData();
    // Without a "vertex" child the loop starts at -1 and does not run, so the caller gets an empty
    // contour and not null. Otherwise it counts down: vertices A, B, C in the file are added as C,
    // B, A.
    const LayoutBinaryNode* vertices = node.findChild(_loader, "vertex");
    // The editor writes the vertices in the opposite winding.
    for (int i = vertices != nullptr ? vertices->getChildNum() - 1 : -1; i >= 0; --i) {
        const LayoutBinaryNode& vertex = *vertices->getChild(_loader, i);
        const LayoutBinaryNode* x = vertex.getChild(_loader, 0);
        const LayoutBinaryNode* y = vertex.getChild(_loader, 1);
        if (x == nullptr || y == nullptr) {
            engine::log("DataReaderHelper: %s: a contour vertex without x and y is skipped", _context.fileName.c_str());
            // Only this vertex is dropped; the contour keeps its other vertices in the same order.
            continue;
        }
        contourData->addVertex(engine::Vec2(floatOf(*x), floatOf(*y)));
    }
    return contourData;
}

} // namespace editor
