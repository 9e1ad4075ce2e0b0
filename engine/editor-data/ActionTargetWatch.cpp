#include "engine/editor-data/ActionTargetWatch.h"

#include <algorithm>

#include "engine/editor-data/ActionNode.h"
#include "engine/scene/Node.h"

namespace editor {

ActionTargetWatch* ActionTargetWatch::attach(engine::Node* widget)
{
    ActionTargetWatch* watch = find(widget);
    if (watch != nullptr) {
        return watch;
    }
    watch = new ActionTargetWatch();
    watch->setName(kName);
    // The widget's component container holds the only reference.
    const bool added = widget->addComponent(watch);
    watch->release();
    return added ? watch : nullptr;
}

ActionTargetWatch* ActionTargetWatch::find(engine::Node* widget)
{
    return dynamic_cast<ActionTargetWatch*>(widget->getComponent(kName));
}

void ActionTargetWatch::addTrack(ActionNode* track)
{
    if (std::find(_tracks.begin(), _tracks.end(), track) == _tracks.end()) {
        _tracks.push_back(track);
    }
}

void ActionTargetWatch::removeTrack(ActionNode* track)
{
    _tracks.erase(std::remove(_tracks.begin(), _tracks.end(), track), _tracks.end());
}

void ActionTargetWatch::onExit()
{
    // Detached first: a track forgetting its widget must not edit the list being walked.
    std::vector<ActionNode*> tracks;
    tracks.swap(_tracks);
    for (ActionNode* track : tracks) {
        track->forgetTarget();
    }
}

} // namespace editor
