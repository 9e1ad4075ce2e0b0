#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Color3B.h"
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/GroupCommand.h"
#include "engine/scene/ScissorClipper.h"
#include "engine/scene/StencilClipper.h"
#include "engine/widgets/LayoutProtocol.h"
#include "engine/widgets/Widget.h"

namespace engine {

class DrawNode;
class LayerColor;
class LayerGradient;

namespace ui {

// The panel widget: a background (a solid or gradient colour, an image, plain or
// nine-slice), clipping of its content by stencil or scissor, and placement of its
// children by a layout type. Children are laid out lazily, once at the next visit after
// any number of changes.
class Layout : public Widget, public LayoutProtocol {
public:
    // The values layout files store.
    enum class Type {
        ABSOLUTE = 0,
        VERTICAL = 1,
        HORIZONTAL = 2,
        RELATIVE = 3,
    };
    enum class BackGroundColorType {
        NONE = 0,
        SOLID = 1,
        GRADIENT = 2,
    };
    enum class ClippingType {
        STENCIL = 0,
        SCISSOR = 1,
    };

    static Layout* create();
    static Ref* createInstance() { return create(); }

    Layout();
    ~Layout() override;

    std::string getDescription() const override { return "Layout"; }
    bool init() override;

    // Node slots: a widget child gets the parameter kind the layout type reads, and any
    // change of the children asks for a layout pass.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Widget::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Widget::visit;

    // Background colour
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return _color; }
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundStartColor() const { return _startColor; }
    const Color3B& getBackGroundEndColor() const { return _endColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _colorOpacity; }
    // The gradient runs from the start colour towards the end colour along it.
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _alongVector; }

    // Background image: centred, at its own size, or stretched to the panel as nine slices.
    // An empty name keeps the current image.
    void setBackGroundImage(const std::string& fileName, TextureResType type = TextureResType::LOCAL_FILE);
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    const std::string& getBackGroundImageFileName() const { return _backGroundImageFileName; }
    void setBackGroundImageColor(const Color3B& color);
    const Color3B& getBackGroundImageColor() const { return _backGroundImageColor; }
    void setBackGroundImageOpacity(uint8_t opacity);
    uint8_t getBackGroundImageOpacity() const { return _backGroundImageOpacity; }
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    void removeBackGroundImage();

    // Clipping: children show only inside the panel; touches outside it miss them.
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    // Switching the type while clipping keeps clipping, in the new way.
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    // The panel in world space, cut to the clipping layouts around it; what the scissor
    // test keeps. It follows the panel and everything above it as they move or resize.
    const Rect& getClippingRect();

    // Layout
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    // Lays the children out now when anything changed since the last pass.
    void doLayout() override;
    // Asks for a pass at the next visit (a child's size or parameter changed).
    void requestDoLayout() { _doLayoutDirty = true; }
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override { return getContentSize(); }
    const Vector<Node*>& getLayoutElements() const override { return getChildren(); }

    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

protected:
    void onSizeChanged() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;
    bool clipsChildTouches() const override { return _clippingEnabled; }
    bool isFocusContainer() const override { return true; }

    // Gives a widget child a parameter of the kind this layout type reads, unless its
    // current one already is of that kind.
    void supplyMissingLayoutParameter(Widget* widget);

private:
    void childAdded(Node* child);
    void addBackGroundImage();
    void updateBackGroundImageLook();
    void removeColorLayers();
    void createStencil();
    void releaseStencil();
    void updateStencilShape();
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // Stencil clipping of a panel drawn as an upright box: the scissor box, same pixels.
    void boxClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void applyScissor();
    void restoreScissor();
    // The nearest layout above whose clipping is on, through layouts only.
    Layout* findClippingParent() const;

    // Focus navigation: no input of this system drives it; it exists for containers.
    // Passes focus into this layout: to the child nearest to (or farthest from) the
    // focused widget, as the direction asks, or into a child layout.
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    // Focuses what was found: a layout passes focus on to its children.
    Widget* focusFound(FocusDirection direction, Widget* current, Widget* found);
    // The widget child after (or before) the current one along this layout's line.
    Widget* neighbourInLine(const Widget* current, bool forward) const;
    // The index of the widget child nearest to (farthest from) the focused widget.
    int childIndexByDistance(const Vec2& focusedCentre, bool farthest) const;
    // The distance from the point to this layout's nearest (farthest) leaf widget.
    float leafDistance(const Vec2& point, bool farthest) const;
    Widget* firstWidgetFrom(int index) const;
    int indexOfChild(const Node* child) const;
    Widget* firstLeafWidget() const;
    Size getLayoutAccumulatedSize() const;
    static Vec2 worldCentreOf(const Widget* widget);
    // Whether the widget is the last one the direction reaches at every level of its
    // parent layouts.
    static bool isLastInDirection(const Widget* widget, FocusDirection direction);

    bool _clippingEnabled = false;
    bool _backGroundScale9Enabled = false;
    Node* _backGroundImage = nullptr; // a Sprite, or a Scale9Sprite while nine-slice is on
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureResType _bgImageTexType = TextureResType::LOCAL_FILE;
    LayerColor* _colorRender = nullptr;
    LayerGradient* _gradientRender = nullptr;
    Color3B _color = Color3B::WHITE;
    Color3B _startColor = Color3B::WHITE;
    Color3B _endColor = Color3B::WHITE;
    Vec2 _alongVector{0.0f, -1.0f};
    uint8_t _colorOpacity = 255;
    Size _backGroundImageTextureSize;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    DrawNode* _clippingStencil = nullptr; // retained; exists while stencil clipping is on
    Rect _clippingRect;
    bool _doLayoutDirty = true;
    Color3B _backGroundImageColor = Color3B::WHITE;
    uint8_t _backGroundImageOpacity = 255;

    StencilClipper _stencilClipper;
    // Render time: the scissor box of either clipping type, and the state around it.
    ScissorClipper _scissorClipper;
    // The pixels of a stencil-clipped panel drawn as an upright box, from its last visit.
    ScissorClipper::Box _stencilBox;

    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;

    bool _isFocusPassing = false;
};

} // namespace ui
} // namespace engine
