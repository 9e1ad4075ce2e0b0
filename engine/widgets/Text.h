#pragma once

#include <string>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/platform/TextAlignment.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Widget.h"

namespace engine {

class Label;

namespace ui {

// A line or block of text in a TrueType font file or a system font, shown through one
// label. With adapt on the widget takes the label's size; off, the text wraps inside
// the widget's area and is scaled to fill it. A pressed text may grow while pressed.
class Text : public Widget, public LabelProtocol {
public:
    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, int fontSize);
    static Ref* createInstance() { return create(); }

    Text();
    ~Text() override;

    std::string getDescription() const override { return "Label"; }
    bool init() override;
    virtual bool init(const std::string& textContent, const std::string& fontName, int fontSize);

    // An unchanged text costs nothing: counters set every frame skip the layout.
    void setString(const std::string& text) override;
    const std::string& getString() const override;
    // The name of a font file makes a TrueType text at the stored size; any other name
    // (or a file that is no usable font) is a system font.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }
    // Sides cut to whole points; 0 leaves a side unbounded.
    void setTextAreaSize(const Size& size);
    Size getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    // While on, a press adds 0.5 to both scale factors of the text.
    void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }
    bool isTrueTypeFont() const { return _type == FontType::TTF; }
    // Between these the setters only note a change, and the end follows the label once:
    // several properties applied in a row lay the text out once, not once each. The
    // widget's size is stale until the end. Calls nest.
    void beginChanges();
    void endChanges();

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override {}
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

private:
    enum class FontType {
        SYSTEM = 0,
        TTF = 1,
    };

    // The label changed: the widget follows its size and rescales it before drawing.
    void labelChanged();
    // The label's scale: the given factors, mirrored where the widget is flipped.
    void applyLabelScale(float scaleX, float scaleY);

    bool _touchScaleChangeEnabled = false;
    float _normalScaleValueX = 1.0f;
    float _normalScaleValueY = 1.0f;
    std::string _fontName = "Thonburi";
    int _fontSize = 10;
    float _onSelectedScaleOffset = 0.5f;
    Label* _labelRenderer = nullptr;
    bool _labelRendererAdaptDirty = true;
    FontType _type = FontType::SYSTEM;
    int _changeDepth = 0;
    bool _changedWhileHeld = false;
};

} // namespace ui
} // namespace engine
