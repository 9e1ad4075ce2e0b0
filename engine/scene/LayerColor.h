#pragma once

#include <cstdint>
#include <string>

#include "engine/core/BlendFunc.h"
#include "engine/core/Color4B.h"
#include "engine/core/Color4F.h"
#include "engine/core/Vec3.h"
#include "engine/render/BlendProtocol.h"
#include "engine/render/CustomCommand.h"
#include "engine/scene/Layer.h"

namespace engine {

// A layer filled with one colour: a quad of four corner colours, transformed on the CPU
// and drawn by its own command with one draw call, without blending where every corner
// is opaque.
class LayerColor : public Layer, public BlendProtocol {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    LayerColor();
    ~LayerColor() override;

    bool init() override;
    // Window-sized.
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    std::string getDescription() const override;
    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    // Corner colours in strip order: lower-left, lower-right, upper-left, upper-right.
    const Color4F* getCornerColors() const { return _squareColors; }

protected:
    void updateColor() override;
    // Run by the renderer.
    void drawQuad(const Mat4& transform, uint32_t flags);
    // Every corner is opaque and the blend then gives the layer's own colour.
    bool replacesWhatIsUnder() const;

    BlendFunc _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];
    Renderer* _renderer = nullptr;
};

} // namespace engine
