#pragma once

#include <rapidjson/document.h>

#include "engine/core/Vector.h"
#include "engine/editor-data/ActionFrame.h"

namespace engine {
class Action;
class Node;
class Sequence;
class Spawn;
namespace ui {
class Widget;
}
} // namespace engine

namespace editor {

class LayoutBinaryLoader;
class LayoutBinaryNode;

// One track of a UI animation: the key frames of one widget, found by its action tag,
// in five lists by kind. The track builds one Spawn of per-kind Sequences from them.
// The widget is not retained; when it is destroyed the track forgets it (through an
// ActionTargetWatch component on the widget), so a track never points at a dead widget.
class ActionNode : public engine::Ref {
public:
    ActionNode();
    ~ActionNode() override;

    // Stores the seconds per frame index and rebuilds the actions. Negative and
    // non-finite values are refused (logged).
    void setUnitTime(float unitTime);
    float getUnitTime() const { return _unitTime; }
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }

    // Appends the frame to the list of its kind (retained); null is refused.
    void addFrame(ActionFrame* frame);
    void deleteFrame(ActionFrame* frame);
    void clearAllFrame();
    const engine::Vector<ActionFrame*>& getFrames(ActionFrameType type) const;

    // The smallest first frame index over the lists with frames; 0 without frames.
    int getFirstFrameIndex() const;
    // The largest last frame index over the lists with frames; 0 without frames.
    int getLastFrameIndex() const;

    // Poses the widget as the frames say at the time (seconds); true when some list
    // reached or passed a frame at that time.
    virtual bool jumpToTime(float time);
    // Runs the built actions on the widget; nothing without a widget or actions.
    virtual void play();
    virtual void stop();
    // Reads the track's tag and frames and binds it to the root's widget of that tag.
    virtual void initWithDictionary(const rapidjson::Value& dic, engine::Ref* root);
    // The same from a binary layout's track node.
    virtual void initWithBinary(const LayoutBinaryLoader& loader, const LayoutBinaryNode& node, engine::Ref* root);
    // True when nothing is running: never played, finished, or stopped with its widget gone.
    virtual bool isDone() const;
    virtual engine::Node* getTarget() const;

    // The built actions, for inspection; null without a widget or without a list of two frames.
    engine::Spawn* getSpawn() const { return _spawn; }

protected:
    virtual engine::Spawn* rebuildActions();
    virtual void runOnTarget(engine::Node* target, engine::Action* action);
    // Binds to the widget of the root's tree (the root first, then depth first) whose
    // action tag is the track's; an unmatched tag is logged and leaves the track unbound.
    virtual void bindTarget(engine::Ref* root);
    // Poses the widget on the way to the frame: its tween from srcFrame started on the
    // widget and set at once to the progress (0 to 1).
    virtual void easeToFrame(float duration, float progress, ActionFrame* srcFrame, ActionFrame* destFrame);

private:
    friend class ActionTargetWatch;

    void readFrame(const rapidjson::Value& frameDic);
    void readBinaryFrame(const LayoutBinaryLoader& loader, const LayoutBinaryNode& frameNode);
    void setTarget(engine::ui::Widget* target);
    // The widget is being destroyed or has dropped its watch.
    void forgetTarget();
    // Poses one list at the time; -1 when the list was left alone, else 0 or 1 as the result.
    int jumpListToTime(const engine::Vector<ActionFrame*>& frames, float time);

    float _unitTime = 0.1f;
    int _actionTag = 0;
    engine::Spawn* _spawn = nullptr;
    engine::Sequence* _sequence = nullptr;
    engine::ui::Widget* _target = nullptr; // not retained; cleared by the widget's watch
    engine::Vector<ActionFrame*> _frames[static_cast<int>(ActionFrameType::kKeyframeMax)];
};

} // namespace editor
