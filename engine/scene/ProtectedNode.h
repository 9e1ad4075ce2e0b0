#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

// A node with a second child list that belongs to the node itself (a widget's images and
// labels): transformed, entered, exited, coloured and drawn with it, interleaved with the
// ordinary children by local z, yet never seen by code that walks the ordinary children.
class ProtectedNode : public Node {
public:
    static ProtectedNode* create();

    ProtectedNode();
    ~ProtectedNode() override;

    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    virtual Node* getProtectedChildByTag(int tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;

protected:
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;

private:
    void detachProtectedChild(Node* child, bool doCleanup);
};

} // namespace engine
