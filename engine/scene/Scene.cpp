/*
 * Sets up a scene node with its anchor in the middle and positioning told to ignore it; init takes
 * the Director's window size once, so later changes of that size are not followed here.
 */
#include "engine/scene/Scene.h"

#include "engine/core/StringUtils.h"
#include "engine/director/Director.h"

namespace engine {

Scene* Scene::create()
{
    return createAutoreleased<Scene>();
}

Scene::Scene()
{
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scene::~Scene() = default;

bool Scene::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Scene::getDescription() const
{
    return formatString("<Scene | tag = %d>", _tag);
}

} // namespace engine
