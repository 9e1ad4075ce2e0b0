/*
 * Implements a panel that arranges its child widgets, paints a colour and an image behind them,
 * clips them and moves focus among them. Changes to the children, the size or the layout type set
 * _doLayoutDirty, and the next visit runs one layout manager for them all. That visit then draws
 * the children directly, inside a scissor box or through a stencil shape kept outside the child
 * lists. A focus search goes down into child layouts by way of _isFocusPassing and climbs to the
 * parent when no leaf takes the focus.
 */
#include "engine/widgets/Layout.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/AffineTransform.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/director/Director.h"
#include "engine/platform/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/MatrixStackScope.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/LinearHorizontalLayoutManager.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/LinearVerticalLayoutManager.h"
#include "engine/widgets/RelativeLayoutManager.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "engine/widgets/Scale9Sprite.h"

namespace engine {
namespace ui {

namespace {

const ObjectFactory::TypeEntry s_registration("Layout", &Layout::createInstance);

// The colour layer has the lower order, so the background image is drawn over it.
constexpr int kColorLayerZ = -2;
constexpr int kImageZ = -1;
constexpr int kRendererTag = -1;

bool knownLayoutType(Layout::Type type)
{
    // Guards against integers cast to the enum. The test relies on ABSOLUTE and RELATIVE being the
    // first and last values, so a type added outside that range would be refused.
    return type >= Layout::Type::ABSOLUTE && type <= Layout::Type::RELATIVE;
}

// The part of a rectangle that lies inside another; empty sides are 0.
Rect intersection(const Rect& rect, const Rect& within)
{
    // With x from 0 to 100 against 80 to 180, the result starts at 80 and is 20 wide. With y from
    // 0 to 50 against 60 to 160, the top edge 50 lies below the bottom edge 60, and the height
    // becomes 0 instead of -10.
    const float x0 = std::max(rect.getMinX(), within.getMinX());
    const float y0 = std::max(rect.getMinY(), within.getMinY());
    const float x1 = std::min(rect.getMaxX(), within.getMaxX());
    const float y1 = std::min(rect.getMaxY(), within.getMaxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

} // namespace

Layout* Layout::create()
{
    return createAutoreleased<Layout>();
}

Layout::Layout() = default;

Layout::~Layout()
{
    // The stencil is retained by this object and is not a child, so the base class does not
    // release it.
    releaseStencil();
}

bool Layout::init()
{
    if (!Widget::init()) {
        return false;
    }
    // A panel takes the size it is given, not that of some content, so adapting is switched off
    // before the first size is set.
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    return true;
}

// Children

void Layout::addChild(Node* child, int localZOrder, int tag)
{
    Widget::addChild(child, localZOrder, tag);
    childAdded(child);
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name)
{
    Widget::addChild(child, localZOrder, name);
    childAdded(child);
}

void Layout::childAdded(Node* child)
{
    // A refused add leaves the child as it was.
    if (child == nullptr || child->getParent() != this) {
        return;
    }
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        supplyMissingLayoutParameter(widget);
    }
    // Set for plain nodes too, although only widgets are given a layout parameter. The arranging
    // itself waits for doLayout, so adding many children costs one pass.
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup)
{
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
}

void Layout::removeAllChildren()
{
    Widget::removeAllChildren();
    _doLayoutDirty = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup)
{
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

// Gives the widget a default parameter of the kind the current layout type reads. A parameter of
// the right kind is kept with its settings, while one of another kind is replaced and its settings
// are lost. An absolute layout reads none, so whatever the widget has stays on it.
void Layout::supplyMissingLayoutParameter(Widget* widget)
{
    const LayoutParameter* current = widget->getLayoutParameter();
    const LayoutParameter::Type kind = current != nullptr ? current->getLayoutType() : LayoutParameter::Type::NONE;
    switch (_layoutType) {
    case Type::RELATIVE:
        if (kind != LayoutParameter::Type::RELATIVE) {
            widget->setLayoutParameter(RelativeLayoutParameter::create());
        }
        break;
    case Type::VERTICAL:
    case Type::HORIZONTAL:
        if (kind != LayoutParameter::Type::LINEAR) {
            widget->setLayoutParameter(LinearLayoutParameter::create());
        }
        break;
    case Type::ABSOLUTE:
        break;
    }
}

// Life cycle

void Layout::onEnter()
{
    Widget::onEnter();
    // The stencil is outside the child lists, so the base class does not pass enter and exit on to
    // it; both are forwarded by hand.
    if (_clippingStencil != nullptr) {
        _clippingStencil->onEnter();
    }
    _doLayoutDirty = true;
}

void Layout::onExit()
{
    Widget::onExit();
    if (_clippingStencil != nullptr) {
        _clippingStencil->onExit();
    }
}

void Layout::onSizeChanged()
{
    Widget::onSizeChanged();
    // The stencil shape holds corner points taken from the old size, so it has to be drawn again
    // or the panel would clip to its former outline.
    updateStencilShape();
    _doLayoutDirty = true;
    if (_backGroundImage != nullptr) {
        _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
        // Only a nine-slice image stretches with the panel. A plain sprite keeps its own size and
        // is just centred again.
        if (_backGroundScale9Enabled) {
            static_cast<extension::Scale9Sprite*>(_backGroundImage)->setPreferredSize(_contentSize);
        }
    }
    if (_colorRender != nullptr) {
        _colorRender->setContentSize(_contentSize);
    }
    if (_gradientRender != nullptr) {
        _gradientRender->setContentSize(_contentSize);
    }
}

// Layout

void Layout::setLayoutType(Type type)
{
    if (!knownLayoutType(type)) {
        log("Layout %s: layout type %d is unknown; the type stays %d", getName().c_str(), static_cast<int>(type),
            static_cast<int>(_layoutType));
        return;
    }
    _layoutType = type;
    // Children added under the former type may carry the wrong kind of parameter or none, so each
    // widget is checked before the next layout pass uses it.
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            supplyMissingLayoutParameter(widget);
        }
    }
    _doLayoutDirty = true;
}

LayoutManager* Layout::createLayoutManager()
{
    switch (_layoutType) {
    case Type::VERTICAL:
        return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL:
        return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE:
        return RelativeLayoutManager::create();
    case Type::ABSOLUTE:
        break;
    }
    // An absolute layout has no manager: doLayout then just clears the mark and the children stay
    // where they were put.
    return nullptr;
}

void Layout::doLayout()
{
    if (!_doLayoutDirty) {
        return;
    }
    LayoutManager* manager = createLayoutManager();
    if (manager != nullptr) {
        manager->doLayout(this);
    }
    // Cleared after the manager has run, so a mark set on this panel by the manager's own changes
    // is dropped with it and does not cause another pass at the next visit.
    _doLayoutDirty = false;
}

// Background colour

void Layout::removeColorLayers()
{
    if (_colorRender != nullptr) {
        removeProtectedChild(_colorRender, true);
        _colorRender = nullptr;
    }
    if (_gradientRender != nullptr) {
        removeProtectedChild(_gradientRender, true);
        _gradientRender = nullptr;
    }
}

// Swaps the layer node for one of the new type. The colours, opacity and direction live in fields
// and are applied to the new layer, so values set while another type was active are not lost. NONE
// leaves the panel without a layer.
void Layout::setBackGroundColorType(BackGroundColorType type)
{
    if (type == _colorType) {
        return;
    }
    // Tested before the old layer is removed, so an unknown value leaves both the layer and
    // _colorType as they were.
    if (type < BackGroundColorType::NONE || type > BackGroundColorType::GRADIENT) {
        log("Layout %s: background colour type %d is unknown; ignored", getName().c_str(), static_cast<int>(type));
        return;
    }
    removeColorLayers();
    _colorType = type;
    if (type == BackGroundColorType::SOLID) {
        _colorRender = LayerColor::create();
        _colorRender->setContentSize(_contentSize);
        _colorRender->setOpacity(_colorOpacity);
        _colorRender->setColor(_color);
        addProtectedChild(_colorRender, kColorLayerZ, kRendererTag);
    } else if (type == BackGroundColorType::GRADIENT) {
        _gradientRender = LayerGradient::create();
        _gradientRender->setContentSize(_contentSize);
        _gradientRender->setOpacity(_colorOpacity);
        _gradientRender->setStartColor(_startColor);
        _gradientRender->setEndColor(_endColor);
        _gradientRender->setVector(_alongVector);
        addProtectedChild(_gradientRender, kColorLayerZ, kRendererTag);
    }
}

// Sets the solid colour alone; the overload with two colours sets the gradient. Each stores its
// values even when its layer does not exist, and setBackGroundColorType picks them up later.
void Layout::setBackGroundColor(const Color3B& color)
{
    _color = color;
    if (_colorRender != nullptr) {
        _colorRender->setColor(color);
    }
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor)
{
    _startColor = startColor;
    _endColor = endColor;
    if (_gradientRender != nullptr) {
        _gradientRender->setStartColor(startColor);
        _gradientRender->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(uint8_t opacity)
{
    _colorOpacity = opacity;
    if (_colorType == BackGroundColorType::SOLID && _colorRender != nullptr) {
        _colorRender->setOpacity(opacity);
    } else if (_colorType == BackGroundColorType::GRADIENT && _gradientRender != nullptr) {
        _gradientRender->setOpacity(opacity);
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector)
{
    _alongVector = vector;
    if (_gradientRender != nullptr) {
        _gradientRender->setVector(vector);
    }
}

// Background image

void Layout::addBackGroundImage()
{
    // The class made here must match _backGroundScale9Enabled, because the other methods cast the
    // node to Scale9Sprite on the strength of that flag alone.
    if (_backGroundScale9Enabled) {
        auto* sprite = extension::Scale9Sprite::create();
        sprite->setPreferredSize(_contentSize);
        _backGroundImage = sprite;
    } else {
        _backGroundImage = Sprite::create();
    }
    addProtectedChild(_backGroundImage, kImageZ, kRendererTag);
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType type)
{
    if (fileName.empty()) {
        return;
    }
    if (_backGroundImage == nullptr) {
        addBackGroundImage();
    }
    _backGroundImageFileName = fileName;
    _bgImageTexType = type;
    loadRendererTexture(_backGroundImage, _backGroundScale9Enabled, fileName, type, _backGroundImageCapInsets);
    // The preferred size is set after loading, so that the new picture is stretched to the panel
    // whatever size the load gave the node.
    if (_backGroundScale9Enabled) {
        static_cast<extension::Scale9Sprite*>(_backGroundImage)->setPreferredSize(_contentSize);
    }
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    // Colour and opacity may have been set before there was a node to take them, so they are
    // applied after each load.
    updateBackGroundImageLook();
}

void Layout::removeBackGroundImage()
{
    if (_backGroundImage == nullptr) {
        return;
    }
    removeProtectedChild(_backGroundImage, true);
    _backGroundImage = nullptr;
    _backGroundImageFileName.clear();
    _backGroundImageTextureSize = Size::ZERO;
}

void Layout::setBackGroundImageScale9Enabled(bool enabled)
{
    if (_backGroundScale9Enabled == enabled) {
        return;
    }
    // The old node goes while the flag still describes its class. From here until
    // addBackGroundImage the pointer is null, so the flag can change without a cast hitting a node
    // of the wrong kind.
    if (_backGroundImage != nullptr) {
        removeProtectedChild(_backGroundImage, true);
        _backGroundImage = nullptr;
    }
    _backGroundScale9Enabled = enabled;
    addBackGroundImage();
    // With no image named this call returns at once, and the empty node made above stays until an
    // image is set.
    setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets)
{
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage != nullptr) {
        static_cast<extension::Scale9Sprite*>(_backGroundImage)->setCapInsets(capInsets);
    }
}

void Layout::updateBackGroundImageLook()
{
    if (_backGroundImage != nullptr) {
        _backGroundImage->setColor(_backGroundImageColor);
        _backGroundImage->setOpacity(_backGroundImageOpacity);
    }
}

void Layout::setBackGroundImageColor(const Color3B& color)
{
    _backGroundImageColor = color;
    updateBackGroundImageLook();
}

void Layout::setBackGroundImageOpacity(uint8_t opacity)
{
    _backGroundImageOpacity = opacity;
    updateBackGroundImageLook();
}

// Clipping

void Layout::createStencil()
{
    _clippingStencil = DrawNode::create();
    _clippingStencil->retain();
    if (_running) {
        _clippingStencil->onEnter();
    }
    updateStencilShape();
}

void Layout::releaseStencil()
{
    if (_clippingStencil == nullptr) {
        return;
    }
    // Exit comes before release, so a node that was entered does not go away while still running.
    // After the pointer is cleared, a second call does nothing.
    if (_clippingStencil->isRunning()) {
        _clippingStencil->onExit();
    }
    _clippingStencil->release();
    _clippingStencil = nullptr;
}

void Layout::updateStencilShape()
{
    if (_clippingStencil == nullptr) {
        return;
    }
    // DrawNode adds each shape to those before it, so without the clear the old outline would stay
    // part of the clip area after the panel shrinks.
    _clippingStencil->clear();
    // Two plain triangles: a polygon's smoothed edge would let content show half a
    // point outside the panel.
    const Vec2 bottomLeft = Vec2::ZERO;
    const Vec2 bottomRight(_contentSize.width, 0.0f);
    const Vec2 topRight(_contentSize.width, _contentSize.height);
    const Vec2 topLeft(0.0f, _contentSize.height);
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    _clippingStencil->drawTriangle(bottomLeft, bottomRight, topRight, green);
    _clippingStencil->drawTriangle(bottomLeft, topRight, topLeft, green);
}

void Layout::setClippingEnabled(bool enabled)
{
    if (_clippingEnabled == enabled) {
        return;
    }
    _clippingEnabled = enabled;
    // The scissor way needs no node, so the flag alone is enough for it.
    if (_clippingType != ClippingType::STENCIL) {
        return;
    }
    if (enabled) {
        createStencil();
    } else {
        releaseStencil();
    }
}

void Layout::setClippingType(ClippingType type)
{
    if (type == _clippingType) {
        return;
    }
    if (type != ClippingType::STENCIL && type != ClippingType::SCISSOR) {
        log("Layout %s: clipping type %d is unknown; ignored", getName().c_str(), static_cast<int>(type));
        return;
    }
    // Clipping is switched off under the old type and on again under the new one, so
    // setClippingEnabled releases or creates the stencil as each type needs. Setting the type
    // directly would leave a stencil behind or leave stencil clipping without one.
    const bool clipping = _clippingEnabled;
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(clipping);
}

Layout* Layout::findClippingParent() const
{
    // Climbs only through an unbroken chain of layouts: the first parent of another class ends the
    // search, even if a clipping layout stands above it. Layouts that do not clip are passed over.
    for (const Node* node = getParent(); node != nullptr; node = node->getParent()) {
        auto* layout = dynamic_cast<Layout*>(const_cast<Node*>(node));
        if (layout == nullptr) {
            return nullptr;
        }
        if (layout->isClippingEnabled()) {
            return layout;
        }
    }
    return nullptr;
}

const Rect& Layout::getClippingRect()
{
    // Worked out afresh each time, so it follows the panel and everything above it as
    // they move, scale or resize; the clipping parent too is looked up afresh, as a
    // layout above may stop clipping or go away.
    const Rect own = applyAffineTransformToRect(Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height),
        getNodeToWorldAffineTransform());
    // The parent's rectangle is already cut by its own clipping parent, so the recursion takes in
    // every level of the chain. If this panel spans x 0 to 200 and the parent's result spans 50 to
    // 150, the panel clips to 50 to 150.
    Layout* clippingParent = findClippingParent();
    // Axis-aligned in world space: a turned panel clips to the box around it.
    _clippingRect = clippingParent != nullptr ? intersection(own, clippingParent->getClippingRect()) : own;
    return _clippingRect;
}

// Drawing

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Returning here leaves the dirty marks set, so a hidden panel is fitted and arranged at its
    // first visible visit.
    if (!_visible) {
        return;
    }
    // Fitting and arranging come before any drawing, so the children are drawn at their new places
    // in this same frame.
    adaptRenderers();
    doLayout();
    if (!_clippingEnabled || renderer == nullptr) {
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (_clippingType == ClippingType::SCISSOR) {
        scissorClippingVisit(renderer, parentTransform, parentFlags);
    } else {
        stencilClippingVisit(renderer, parentTransform, parentFlags);
    }
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Called for its effect on _clippingRect, which applyScissor reads when the command runs. The
    // returned reference is not needed.
    getClippingRect();
    // The commands are handed over by address, so they are members and not locals. The first has
    // to be added before the children and the last after them, or the children's own commands
    // would fall outside the clipped stretch.
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this] { applyScissor(); };
    renderer->addCommand(&_beforeVisitCmdScissor);

    ProtectedNode::visit(renderer, parentTransform, parentFlags);

    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this] { restoreScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

void Layout::applyScissor()
{
    // Design points to frame pixels, each edge to the nearest pixel boundary.
    float scaleX = Director::getInstance()->getContentScaleFactor();
    float scaleY = scaleX;
    Vec2 offset;
    if (const GLView* view = Director::getInstance()->getOpenGLView()) {
        scaleX = view->getScaleX();
        scaleY = view->getScaleY();
        offset = view->getViewPortRect().origin;
    }
    // Edges are rounded, not the width, so two panels that meet at an edge also meet at the same
    // pixel. With scale 2 and offset 10, edges at 5.3 and 15.3 become 20.6 and 40.6, then 21 and
    // 41, which gives a width of 20.
    const long x0 = std::lround(_clippingRect.getMinX() * scaleX + offset.x);
    const long y0 = std::lround(_clippingRect.getMinY() * scaleY + offset.y);
    const long x1 = std::lround(_clippingRect.getMaxX() * scaleX + offset.x);
    const long y1 = std::lround(_clippingRect.getMaxY() * scaleY + offset.y);
    ScissorClipper::Box box;
    box.x = static_cast<GLint>(x0);
    box.y = static_cast<GLint>(y0);
    // Rounding or an empty intersection must not give a negative size, which glScissor rejects
    // with an error.
    box.width = static_cast<GLsizei>(std::max(0L, x1 - x0));
    box.height = static_cast<GLsizei>(std::max(0L, y1 - y0));
    _scissorClipper.begin(box);
}

void Layout::restoreScissor()
{
    // Put back what was there, so the rest of an enclosing scissor layout stays clipped.
    _scissorClipper.end();
}

// Clips in four steps, each a command in one group: prepare the stencil, draw the shape into it,
// let only what it covers through, then restore the former state. The order in the group is the
// order in which the steps take effect, so the children must be visited between use and restore.
void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Used for the box test and for the stencil shape. The base visit further down is still given
    // parentTransform, because it applies this node's transform itself.
    const Mat4 modelView = transform(parentTransform);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // When coveredBox succeeds it has filled _stencilBox, and a scissor box can do the work
    // without touching the stencil buffer. Otherwise the drawn shape is needed.
    if (ScissorClipper::coveredBox(Director::getInstance()->getMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION)
                * modelView,
            _contentSize, viewport, &_stencilBox)) {
        boxClippingVisit(renderer, parentTransform, parentFlags);
        return;
    }
    // Everything until the pop renders together, in order, at this node's place.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmdStencil.init(_globalZOrder);
    _beforeVisitCmdStencil.func = [this] { _stencilClipper.prepare(false); };
    renderer->addCommand(&_beforeVisitCmdStencil);

    // The shape covers the panel: drawn with the panel's own transform.
    {
        const ModelViewScope scope(modelView);
        _clippingStencil->visit(renderer, modelView, FLAGS_TRANSFORM_DIRTY);
    }

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [this] { _stencilClipper.use(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    ProtectedNode::visit(renderer, parentTransform, parentFlags);

    _afterVisitCmdStencil.init(_globalZOrder);
    _afterVisitCmdStencil.func = [this] { _stencilClipper.restore(); };
    renderer->addCommand(&_afterVisitCmdStencil);

    renderer->popGroup();
}

// Reuses the group and the stencil commands as members, which works because one visit takes either
// this path or the stencil one. The box was computed by the caller and is read when the first
// command runs.
void Layout::boxClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Everything until the pop renders together, in order, as with the stencil.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmdStencil.init(_globalZOrder);
    _beforeVisitCmdStencil.func = [this] { _scissorClipper.begin(_stencilBox); };
    renderer->addCommand(&_beforeVisitCmdStencil);

    ProtectedNode::visit(renderer, parentTransform, parentFlags);

    _afterVisitCmdStencil.init(_globalZOrder);
    _afterVisitCmdStencil.func = [this] { _scissorClipper.end(); };
    renderer->addCommand(&_afterVisitCmdStencil);

    renderer->popGroup();
}

// Cloning

void Layout::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<Layout*>(widget);
    if (model == nullptr) {
        return;
    }
    // Nine-slice goes first, so the image is loaded into a node of the model's kind, and the
    // colour type comes before the colours, so that they reach the new layer as well as the
    // fields.
    setBackGroundImageScale9Enabled(model->_backGroundScale9Enabled);
    setBackGroundImage(model->_backGroundImageFileName, model->_bgImageTexType);
    setBackGroundImageCapInsets(model->_backGroundImageCapInsets);
    setBackGroundColorType(model->_colorType);
    setBackGroundColor(model->_color);
    setBackGroundColor(model->_startColor, model->_endColor);
    setBackGroundColorOpacity(model->_colorOpacity);
    setBackGroundColorVector(model->_alongVector);
    setLayoutType(model->_layoutType);
    setClippingEnabled(model->_clippingEnabled);
    // May follow setClippingEnabled, because setClippingType switches clipping off and on again
    // around the change and so creates or releases the stencil.
    setClippingType(model->_clippingType);
}

// Focus

namespace {

// How deep focus may pass between layouts before the search gives up: an empty child
// layout would otherwise hand focus back and forth with its parent for ever.
constexpr int kMaxFocusDepth = 64;
// Shared by all layouts, since one search runs through several of them.
int s_focusDepth = 0;

// Counts the nested findNextFocusedWidget calls for as long as each is running. The destructor
// takes the count back on every return path, so the next search starts again from zero; a copy
// would take it back twice, hence the deleted copies.
class FocusDepth {
public:
    FocusDepth() { ++s_focusDepth; }
    ~FocusDepth() { --s_focusDepth; }
    FocusDepth(const FocusDepth&) = delete;
    FocusDepth& operator=(const FocusDepth&) = delete;
    bool exceeded() const { return s_focusDepth > kMaxFocusDepth; }
};

float distance(const Vec2& a, const Vec2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

// Gives the point that focus distances are measured from. A layout is measured by what its
// children add up to and not by its content size, which may be far larger or smaller than what it
// holds.
Vec2 Layout::worldCentreOf(const Widget* widget)
{
    const auto* layout = dynamic_cast<const Layout*>(widget);
    const Size size = layout != nullptr ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

Size Layout::getLayoutAccumulatedSize() const
{
    Size total;
    int widgets = 0;
    for (Node* node : _children) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget == nullptr) {
            continue;
        }
        ++widgets;
        if (auto* layout = dynamic_cast<Layout*>(widget)) {
            const Size size = layout->getLayoutAccumulatedSize();
            total = Size(total.width + size.width, total.height + size.height);
            continue;
        }
        Margin margin;
        if (const LayoutParameter* parameter = widget->getLayoutParameter()) {
            margin = parameter->getMargin();
        }
        const Size& size = widget->getContentSize();
        // Half of the two margins is counted for each child. A child 100 wide with margins of 10
        // left and 20 right adds 100 + 30 * 0.5 = 115.
        total = Size(total.width + size.width + (margin.left + margin.right) * 0.5f,
            total.height + size.height + (margin.top + margin.bottom) * 0.5f);
    }
    // Across its line a layout is as wide (or high) as its average child.
    if (widgets > 0 && _layoutType == Type::VERTICAL) {
        // Three children of width 100, 200 and 300 in a vertical layout add up to 600 and give a
        // width of 200, while their heights stay summed.
        total.width /= static_cast<float>(widgets);
    } else if (widgets > 0 && _layoutType == Type::HORIZONTAL) {
        total.height /= static_cast<float>(widgets);
    }
    return total;
}

// Searches depth first in child order. A child layout without any leaf is skipped, so null means
// that there is no plain widget at any depth below this one.
Widget* Layout::firstLeafWidget() const
{
    for (Node* node : _children) {
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            if (Widget* leaf = layout->firstLeafWidget()) {
                return leaf;
            }
        } else if (auto* widget = dynamic_cast<Widget*>(node)) {
            return widget;
        }
    }
    return nullptr;
}

float Layout::leafDistance(const Vec2& point, bool farthest) const
{
    // The start value is also the answer when there are no leaves: -1 for farthest and the largest
    // float for nearest. Neither can win a strict comparison in childIndexByDistance, so an empty
    // child layout is not picked over a child with a leaf.
    float best = farthest ? -1.0f : std::numeric_limits<float>::max();
    for (Node* node : _children) {
        float d = 0.0f;
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            d = layout->leafDistance(point, farthest);
        } else if (auto* widget = dynamic_cast<Widget*>(node)) {
            d = distance(worldCentreOf(widget), point);
        } else {
            continue;
        }
        best = farthest ? std::max(best, d) : std::min(best, d);
    }
    return best;
}

int Layout::childIndexByDistance(const Vec2& focusedCentre, bool farthest) const
{
    // Stays 0 when no child qualifies, and child 0 need not be a widget. Callers therefore pass
    // the index through firstWidgetFrom.
    int found = 0;
    float best = farthest ? -1.0f : std::numeric_limits<float>::max();
    for (size_t i = 0; i < _children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget == nullptr) {
            continue;
        }
        // A child layout counts by its nearest (farthest) leaf, in whole points.
        auto* layout = dynamic_cast<Layout*>(widget);
        const float d = layout != nullptr ? std::trunc(layout->leafDistance(focusedCentre, farthest))
                                          : distance(worldCentreOf(widget), focusedCentre);
        // Ties keep the earlier child.
        if (farthest ? d > best : d < best) {
            best = d;
            found = static_cast<int>(i);
        }
    }
    return found;
}

Widget* Layout::firstWidgetFrom(int index) const
{
    const int count = static_cast<int>(_children.size());
    for (int step = 0; step < count; ++step) {
        // Wraps past the end: from index 3 of 5 children the order is 3, 4, 0, 1, 2. The index
        // must not be negative. With no children the loop does not run, so there is no division by
        // zero.
        if (auto* widget = dynamic_cast<Widget*>(_children.at(static_cast<size_t>((index + step) % count)))) {
            return widget;
        }
    }
    return nullptr;
}

int Layout::indexOfChild(const Node* child) const
{
    for (size_t i = 0; i < _children.size(); ++i) {
        if (_children.at(i) == child) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Picks the child that takes the focus when it enters this layout. The result is this layout
// itself when it has no widgets, which findNextFocusedWidget takes as a sign to go back to the
// parent.
Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current)
{
    if (firstWidgetFrom(0) == nullptr) {
        return this;
    }
    int index = 0;
    Widget* focused = getFocusedWidget();
    // Without another focused widget there is no position to measure from, so the search starts at
    // the first child.
    if (focused != nullptr && focused != this) {
        const Vec2 f = worldCentreOf(focused);
        const Widget* leaf = firstLeafWidget();
        // Without a leaf the two points are equal and the comparisons below still give a definite
        // choice.
        const Vec2 l = leaf != nullptr ? worldCentreOf(leaf) : f;
        bool nearest = true;
        switch (direction) {
        // The side that focus comes from decides. Moving LEFT from x 300 to a first leaf at x 100
        // enters from the right, so the nearest child is taken. If the first leaf is at x 500
        // instead, the farthest child is taken.
        case FocusDirection::LEFT:
            nearest = f.x > l.x;
            break;
        case FocusDirection::RIGHT:
            nearest = !(f.x > l.x);
            break;
        case FocusDirection::UP:
            nearest = f.y < l.y;
            break;
        case FocusDirection::DOWN:
            nearest = f.y > l.y;
            break;
        }
        index = childIndexByDistance(f, !nearest);
    }
    return focusFound(direction, current, firstWidgetFrom(index));
}

Widget* Layout::focusFound(FocusDirection direction, Widget* current, Widget* found)
{
    if (auto* layout = dynamic_cast<Layout*>(found)) {
        // The mark makes the child layout pass the focus on to its own children although it is not
        // focused itself. It is cleared there as soon as it is read.
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    // Only a plain widget ends the search, so the change is reported once the final target is
    // known and not for the layouts passed on the way.
    dispatchFocusChange(current, found);
    return found;
}

Widget* Layout::neighbourInLine(const Widget* current, bool forward) const
{
    const int index = indexOfChild(current);
    if (forward) {
        // An index of -1, for a widget that is not a child, makes this search begin at child 0.
        // Plain nodes between widgets are skipped.
        for (size_t i = static_cast<size_t>(index + 1); i < _children.size(); ++i) {
            if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) {
                return widget;
            }
        }
        return nullptr;
    }
    // Not a child counts as the start.
    if (index <= 0) {
        return nullptr;
    }
    for (size_t i = static_cast<size_t>(index - 1); i < _children.size(); ++i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) {
            return widget;
        }
    }
    return nullptr;
}

// Tells whether a move has nowhere left to go, looking at the widget's line and then at each
// layout above. A parent that is not a layout ends the climb with true. An absolute or relative
// parent gives false, as child order there says nothing about position.
bool Layout::isLastInDirection(const Widget* widget, FocusDirection direction)
{
    auto* parent = dynamic_cast<const Layout*>(widget->getParent());
    if (parent == nullptr) {
        return true;
    }
    const bool horizontalMove = direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
    const bool forward = direction == FocusDirection::RIGHT || direction == FocusDirection::DOWN;
    switch (parent->_layoutType) {
    case Type::HORIZONTAL:
    case Type::VERTICAL: {
        // True when the move runs the way the parent lines up its children. A RIGHT move in a
        // vertical parent does not, so the answer comes from the parent's own place in the layout
        // above it.
        const bool alongLine = horizontalMove == (parent->_layoutType == Type::HORIZONTAL);
        if (alongLine && parent->neighbourInLine(widget, forward) != nullptr) {
            return false;
        }
        return isLastInDirection(parent, direction);
    }
    case Type::ABSOLUTE:
    case Type::RELATIVE:
        break;
    }
    return false;
}

// Has two roles. A layout that is focused or marked as passing sends the focus down to a child;
// otherwise it looks for the neighbour of current in its own line, or goes up a level when there
// is none.
Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    const FocusDepth depth;
    if (depth.exceeded()) {
        log("Layout %s: focus passes between layouts without end; it stays", getName().c_str());
        return current;
    }
    if (_isFocusPassing || isFocused()) {
        // Cleared before going down, or a later search would take this layout for one that is
        // still passing focus.
        _isFocusPassing = false;
        Widget* found = passFocusToChild(direction, current);
        auto* parent = dynamic_cast<Layout*>(getParent());
        // A layout as the result means nothing below took the focus. The parent is marked and
        // searches in turn with this layout as current; without a parent layout the result is
        // returned as it is.
        if (dynamic_cast<Layout*>(found) != nullptr && parent != nullptr) {
            parent->_isFocusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        return found;
    }
    // Only a focused widget, or a layout standing for what it holds, can be the start of a move;
    // any other widget is handed back unchanged.
    if (current == nullptr || (!current->isFocused() && dynamic_cast<Layout*>(current) == nullptr)) {
        return current;
    }
    const bool horizontalMove = direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
    const bool alongLine =
        (_layoutType == Type::HORIZONTAL && horizontalMove) || (_layoutType == Type::VERTICAL && !horizontalMove);
    if (!alongLine) {
        // A move across the line cannot be answered here. It goes to the base class with this
        // layout as current, unless the layouts above have no further place in that direction, in
        // which case the focus stays.
        return isLastInDirection(this, direction) ? current : Widget::findNextFocusedWidget(direction, this);
    }
    const bool forward = direction == FocusDirection::RIGHT || direction == FocusDirection::DOWN;
    Widget* found = neighbourInLine(current, forward);
    if (found != nullptr) {
        return focusFound(direction, current, found);
    }
    if (isLastInDirection(current, direction)) {
        // At the end of the line nothing changes: a layout is returned as itself, and for a plain
        // widget the answer is the one that holds the focus now.
        return dynamic_cast<Layout*>(current) != nullptr ? current : getFocusedWidget();
    }
    return Widget::findNextFocusedWidget(direction, this);
}

} // namespace ui
} // namespace engine
