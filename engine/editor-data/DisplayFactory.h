#pragma once

#include <string>

#include "engine/editor-data/DecorativeDisplay.h"

namespace editor {

class Bone;
class Skin;

// Builds the nodes of bone displays and keeps them following their bones.
class DisplayFactory {
public:
    // By the description's kind; unknown kinds build nothing.
    static void createDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    // dirty: the bone or its armature moved since the last update.
    static void updateDisplay(Bone* bone, float dt, bool dirty);

    // "<name without extension>.png" from the sprite-frame cache; an empty name gives an
    // empty skin, a missing frame no node.
    static void createSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    // Pivot and collision contours from the texture description of the name.
    static void initSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay, const std::string& displayName,
        Skin* skin);
    // A particle system from the display's property list; its parent is the armature
    // (set, not added as a child), so it emits in the armature's space.
    static void createParticleDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    // Refused (with a log line) when the armature would contain itself.
    static void createArmatureDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
};

} // namespace editor
