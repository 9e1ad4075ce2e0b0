/*
 * Provides a single shared name-to-animation map, created on first use; after destroyInstance the
 * next getInstance starts an empty one.
 */
#include "engine/scene/AnimationCache.h"

namespace engine {

namespace {

AnimationCache* s_sharedAnimationCache = nullptr;

} // namespace

AnimationCache* AnimationCache::getInstance()
{
    if (s_sharedAnimationCache == nullptr) {
        s_sharedAnimationCache = new AnimationCache();
    }
    return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance()
{
    AnimationCache* cache = s_sharedAnimationCache;
    // The pointer is cleared before the release, so a getInstance call made during the destruction
    // does not return the dying cache.
    s_sharedAnimationCache = nullptr;
    if (cache != nullptr) {
        cache->release();
    }
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    // A null animation leaves an entry already held under that name untouched.
    if (animation != nullptr) {
        _animations.insert(name, animation);
    }
}

void AnimationCache::removeAnimation(const std::string& name)
{
    _animations.erase(name);
}

Animation* AnimationCache::getAnimation(const std::string& name) const
{
    return _animations.at(name);
}

} // namespace engine
