#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vector.h"
#include "engine/editor-data/BoneData.h"
#include "engine/editor-data/DecorativeDisplay.h"
#include "engine/editor-data/DisplayType.h"
#include "engine/scene/Node.h"

namespace editor {

class Bone;

// The displays a bone can show, one current at a time. The current node is drawn by the
// armature through the bone; it is never added to the scene graph.
class DisplayManager : public engine::Ref {
public:
    ~DisplayManager() override;

    bool init(Bone* bone);
    // One decorative display per description, in order, each with its node built.
    virtual void initDisplayList(BoneData* boneData);

    // A negative index, or one past the list, hides the bone. Key frames do not change
    // the display while the last change was forced.
    void changeDisplayWithIndex(int index, bool force);
    virtual void setCurrentDecorativeDisplay(DecorativeDisplay* decoDisplay);
    virtual DecorativeDisplay* getCurrentDecorativeDisplay() const { return _currentDecoDisplay; }
    // Null outside the list.
    virtual DecorativeDisplay* getDecorativeDisplayByIndex(int index) const;
    const engine::Vector<DecorativeDisplay*>& getDecorativeDisplayList() const { return _decoDisplayList; }

    engine::Node* getDisplayRenderNode() const { return _displayRenderNode; }
    DisplayType getDisplayRenderNodeType() const { return _displayType; }
    int getCurrentDisplayIndex() const { return _displayIndex; }

    // Nothing without a current node.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }
    // The current node's box, or the zero rectangle.
    engine::Rect getBoundingBox() const;
    // Sprite displays test their child of tag 0; skins have none, so this is false for them.
    virtual bool containPoint(const engine::Vec2& point) const;
    virtual bool containPoint(float x, float y) const { return containPoint(engine::Vec2(x, y)); }

    virtual void setForceChangeDisplay(bool force) { _forceChangeDisplay = force; }
    virtual bool isForceChangeDisplay() const { return _forceChangeDisplay; }

private:
    engine::Vector<DecorativeDisplay*> _decoDisplayList;
    engine::Node* _displayRenderNode = nullptr; // retained while current
    DisplayType _displayType = DisplayType::NONE;
    DecorativeDisplay* _currentDecoDisplay = nullptr; // not retained
    int _displayIndex = -1;
    bool _forceChangeDisplay = false;
    bool _visible = true;
    Bone* _bone = nullptr; // not retained
};

} // namespace editor
