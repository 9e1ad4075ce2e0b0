#pragma once

#include <string>

#include "engine/core/Map.h"
#include "engine/core/Ref.h"
#include "engine/scene/Animation.h"

namespace engine {

// The process-wide registry of frame animations by name.
class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    // Replaces an animation of the same name; a null animation is ignored.
    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    // Null when the name is not held.
    Animation* getAnimation(const std::string& name) const;

private:
    Map<std::string, Animation*> _animations;
};

} // namespace engine
