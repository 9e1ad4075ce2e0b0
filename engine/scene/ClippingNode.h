#pragma once

#include <cstdint>

#include "engine/render/CustomCommand.h"
#include "engine/render/GroupCommand.h"
#include "engine/scene/Node.h"
#include "engine/scene/StencilClipper.h"

namespace engine {

class GLProgram;

// Draws its content and children only where its stencil node covers the screen (or,
// inverted, only where it does not). Each clipping node being drawn takes one bit of the
// stencil buffer, from the outermost inwards, so nested nodes clip to the intersection.
// The GL stencil and depth-mask state it changes is put back after its subtree.
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    ClippingNode();
    ~ClippingNode() override;

    bool init() override;
    virtual bool init(Node* stencil);

    // The stencil is retained but is not a child; it runs while this node runs.
    Node* getStencil() const { return _stencil; }
    void setStencil(Node* stencil);

    // Stencil pixels count only where their alpha is above the threshold; 1 counts every
    // drawn pixel. Below 1 the stencil subtree is switched to the alpha-test program.
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float alphaThreshold) { _alphaThreshold = alphaThreshold; }
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    // Stencil layers in use by clipping nodes and layouts being drawn right now; -1 when none.
    static int getCurrentStencilLayer() { return StencilClipper::currentLayer(); }

protected:
    // The three render-time steps around the stencil and the content.
    void prepareStencil();
    void useStencil();
    void restoreStencil();

private:
    static void setProgramRecursively(Node* node, GLProgram* program);

    Node* _stencil = nullptr;
    float _alphaThreshold = 0.0f;
    bool _inverted = false;
    StencilClipper _clipper;
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmd;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmd;
};

} // namespace engine
