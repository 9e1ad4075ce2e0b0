/*
 * Draws a solid quad over the layer's content rectangle. Colour changes arrive through
 * updateColor, which turns the displayed bytes into floats for the four corners, and size changes
 * through setContentSize, which moves the corners. On a visit, draw transforms the corners and
 * queues a command that lives inside this object; when the renderer runs it, drawQuad expands the
 * four corners to six vertices and issues the call. The layer must therefore stay alive until the
 * queued command has run.
 */
#include "engine/scene/LayerColor.h"

#include <GLES2/gl2.h>

#include "engine/core/StringUtils.h"
#include "engine/core/Vec4.h"
#include "engine/director/Director.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// The corners (in strip order) of the two triangles, split along the strip's own
// diagonal (lower-right to upper-left), so corner colours blend as a strip of the same corners does.
constexpr int kQuadVertices = 6;
// Triangles 2, 0, 1 and 1, 3, 2 share the edge between corners 1 and 2 and wind the same way.
constexpr int kQuadCorners[kQuadVertices] = {2, 0, 1, 1, 3, 2};

// The new layer's initial reference is handed to the autorelease pool, so a caller that wants to
// keep it has to retain it or add it to a parent. A failed init deletes the layer and yields null.
template <class T, class... Args>
T* createWithColor(Args&&... args)
{
    T* layer = new T();
    if (layer->initWithColor(static_cast<Args&&>(args)...)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

} // namespace

LayerColor* LayerColor::create()
{
    return createAutoreleased<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color)
{
    return createWithColor<LayerColor>(color);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    return createWithColor<LayerColor>(color, width, height);
}

LayerColor::LayerColor() = default;

LayerColor::~LayerColor() = default;

bool LayerColor::init()
{
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size& winSize = Director::getInstance()->getWinSize();
    return initWithColor(color, winSize.width, winSize.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    if (!Layer::init()) {
        return false;
    }
    _blendFunc = BlendFunc::STRAIGHT_ALPHA;
    _displayedColor.r = _realColor.r = color.r;
    _displayedColor.g = _realColor.g = color.g;
    _displayedColor.b = _realColor.b = color.b;
    _displayedOpacity = _realOpacity = color.a;
    // Layer::init has already sized the quad to the window through the virtual setContentSize. The
    // corners start again from zero because setContentSize writes just the parts that can differ
    // from it.
    for (Vec2& corner : _squareVertices) {
        corner = Vec2::ZERO;
    }
    updateColor();
    setContentSize(Size(width, height));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor_noMVP"));
    return true;
}

std::string LayerColor::getDescription() const
{
    return formatString("<LayerColor | Tag = %d>", _tag);
}

void LayerColor::setContentSize(const Size& size)
{
    // The corners are written before the base call, which returns early for an unchanged size. A
    // window-sized layer depends on this: Layer::init gave it that size already, and initWithColor
    // has since zeroed the corners.
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

void LayerColor::updateColor()
{
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
        _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors) {
        corner = color;
    }
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    _renderer = renderer;
    _customCommand.init(_globalZOrder);
    _customCommand.func = [this, transform, flags] { drawQuad(transform, flags); };
    if (renderer != nullptr) {
        renderer->addCommand(&_customCommand);
    }
    // Transformed here so the quad goes out without a model-view matrix.
    for (int i = 0; i < 4; ++i) {
        Vec4 position;
        transform.transformVector(Vec4(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f), &position);
        const float w = position.w != 0.0f ? position.w : 1.0f;
        _noMVPVertices[i] = Vec3(position.x / w, position.y / w, position.z / w);
    }
}

void LayerColor::drawQuad(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = getGLProgram();
    if (program == nullptr) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins(transform);

    // Two triangles of six vertices, as the renderer sends its quads: llvmpipe fills the
    // pair as one rectangle, which it cannot do with a strip.
    Vec3 positions[kQuadVertices];
    Color4F colors[kQuadVertices];
    for (int i = 0; i < kQuadVertices; ++i) {
        positions[i] = _noMVPVertices[kQuadCorners[i]];
        colors[i] = _squareColors[kQuadCorners[i]];
    }
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    // With no buffer bound, the attribute pointers are read as plain memory addresses. The arrays
    // may live on the stack because glDrawArrays has read them by the time it returns.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colors);
    if (replacesWhatIsUnder()) {
        GL::blendFunc(GL_ONE, GL_ZERO); // blending off: the same pixels without reading the target
    } else {
        GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    }
    glDrawArrays(GL_TRIANGLES, 0, kQuadVertices);

    if (_renderer != nullptr) {
        _renderer->addDrawnBatches(1);
        _renderer->addDrawnVertices(kQuadVertices);
    }
}

bool LayerColor::replacesWhatIsUnder() const
{
    // With a source alpha of one these blends give the source itself.
    const bool sourceWins = (_blendFunc.src == GL_ONE || _blendFunc.src == GL_SRC_ALPHA)
        && (_blendFunc.dst == GL_ONE_MINUS_SRC_ALPHA || _blendFunc.dst == GL_ZERO);
    if (!sourceWins) {
        return false;
    }
    // Corners are checked one by one since a subclass may give them different alphas; a single
    // 0.99 keeps blending on.
    for (const Color4F& corner : _squareColors) {
        if (corner.a < 1.0f) {
            return false;
        }
    }
    return true;
}

} // namespace engine
