#pragma once

#include <string>

#include "engine/core/Color3B.h"
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/widgets/Widget.h"

namespace engine {

class Label;
class SpriteFrame;

namespace ui {

// A control with three looks (normal, pressed, disabled), each an image that may be
// stretched as a nine-slice image, and a title drawn over them. The widget base decides
// when it is pressed or disabled; the button only chooses what to show. Without a
// pressed image a press grows the normal image by 0.1 in scale, or tints it grey in
// nine-slice mode.
//
// Most buttons of a layout never show a pressed or disabled image and have no title: an
// image node and the title label are made when first needed (an image to load, a getter,
// a look to show), so a button only ever holds the nodes it uses. A pressed or disabled
// image from a sprite frame at hand is cut into its node only when the look is first
// shown or asked for.
class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
        const std::string& disableImage = "", TextureResType type = TextureResType::LOCAL_FILE);
    static Ref* createInstance() { return create(); }

    Button();
    ~Button() override;

    std::string getDescription() const override { return "Button"; }
    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
        TextureResType type);

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
        TextureResType type = TextureResType::LOCAL_FILE);
    // An empty name keeps the current image. Only the normal image sizes the button.
    void loadTextureNormal(const std::string& normal, TextureResType type = TextureResType::LOCAL_FILE);
    void loadTexturePressed(const std::string& selected, TextureResType type = TextureResType::LOCAL_FILE);
    void loadTextureDisabled(const std::string& disabled, TextureResType type = TextureResType::LOCAL_FILE);

    // Stored always; applied to the renderers while nine-slice is on.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _normal.capInsets; }
    const Rect& getCapInsetsPressedRenderer() const { return _pressed.capInsets; }
    const Rect& getCapInsetsDisabledRenderer() const { return _disabled.capInsets; }

    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }

    // While nine-slice is on the button keeps the size set on it: ignoring is refused.
    void ignoreContentAdaptWithSize(bool ignore) override;
    // The renderer of the current look; null before the first look.
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override { return _normal.textureSize; }

    // The title, centred on the button. It keeps the label's own font until a font
    // name or size is set.
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    // Multiplied by the button's own colour.
    void setTitleColor(const Color3B& color);
    const Color3B& getTitleColor() const;
    // The name of a font file makes a TrueType title at the stored size; any other name
    // is a system font.
    void setTitleFontName(const std::string& fontName);
    const std::string& getTitleFontName() const { return _titleFontName; }
    // Stored as a whole number of points.
    void setTitleFontSize(float size);
    int getTitleFontSize() const { return _titleFontSize; }
    Label* getTitleRenderer() const;

    // The image nodes, for inspection.
    Node* getNormalRenderer() const;
    Node* getPressedRenderer() const;
    Node* getDisabledRenderer() const;

protected:
    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

private:
    // One look: its image node, made when first needed, and what was last loaded into it.
    struct Look {
        Node* renderer = nullptr;
        // A sprite frame loaded while the look had no node (retained): cut into the node
        // when it is made.
        SpriteFrame* pendingFrame = nullptr;
        std::string fileName;
        TextureResType type = TextureResType::LOCAL_FILE;
        Rect capInsets;
        Size textureSize;
        bool loaded = false;
        bool dirty = true;
        // Whether the current state shows it; a node made later takes it.
        bool shown = true;
    };
    // What the title label is given before it exists: only system-font and colour
    // settings, which a label takes in any order; anything else makes the label.
    struct PendingTitle {
        Color3B color = Color3B::WHITE;
        std::string systemFontName;
        float systemFontSize = 0.0f;
        bool systemFontNameSet = false;
        bool systemFontSizeSet = false;
    };

    // The look's image node, made (and placed among the button's nodes) when missing.
    Node* rendererOf(Look& look);
    // A new image node for the look as the button stands: kind, flips and visibility.
    Node* makeRenderer(const Look& look);
    void addRenderer(Node* renderer);
    void loadLook(Look& look, const std::string& name, TextureResType type);
    // Keeps a sprite frame for a look without a node; false when the look has a node or
    // the frame is no frame at hand (it is then loaded at once, and reported if missing).
    bool deferLook(Look& look, const std::string& name, TextureResType type);
    // Cuts the kept frame into the look's new node and places the node.
    void loadPendingLook(Look& look);
    void applyCapInsets(Look& look, const Rect& capInsets);
    void showRenderers(bool normal, bool pressed, bool disabled);
    // The title label, made with what it was given so far when missing.
    Label* titleRenderer();

    Look _normal;
    Look _pressed;
    Look _disabled;
    Label* _titleRenderer = nullptr;
    PendingTitle _pendingTitle;
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    Vec2 _normalScale = Vec2(1.0f, 1.0f);
    Vec2 _pressedScale = Vec2(1.0f, 1.0f);
    std::string _titleFontName = "Thonburi";
    int _titleFontSize = 10;
    bool _titleIsTrueType = false;
};

} // namespace ui
} // namespace engine
