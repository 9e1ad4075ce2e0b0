#pragma once

#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/widgets/Widget.h"

namespace engine {
namespace ui {

// A horizontal progress bar: one image shown from its left or right end up to a
// percentage of its length. A plain image is cut, a nine-slice one stretched to the
// shorter width. Takes no touches.
class LoadingBar : public Widget {
public:
    enum class Direction {
        LEFT = 0, // grows from the left end
        RIGHT = 1,
    };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& textureName, float percentage = 100.0f);
    static Ref* createInstance() { return create(); }

    LoadingBar();
    ~LoadingBar() override;

    std::string getDescription() const override { return "LoadingBar"; }
    bool init() override;
    virtual bool init(const std::string& textureName, float percentage);

    // An empty name keeps the current image. A fresh image is shown whole until the
    // next setPercent.
    void loadTexture(const std::string& texture, TextureResType type = TextureResType::LOCAL_FILE);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Stored always; applied while nine-slice is on.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    // An unknown direction is refused (logged).
    void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    // A value outside 0..100, or one set before the bar has a length, is refused
    // (logged): the bar keeps what it shows.
    void setPercent(float percent);
    float getPercent() const { return _percent; }

    // While nine-slice is on the bar keeps the size set on it: ignoring is refused.
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override { return _barRenderer; }
    Size getVirtualRendererSize() const override { return _barRendererTextureSize; }

protected:
    void onSizeChanged() override;
    void initRenderer() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

private:
    // Sets the bar's length and fits the renderer to the widget.
    void barRendererScaleChangedWithSize();
    // Anchors the renderer at the end the bar grows from and mirrors a plain image of
    // a bar growing from the right.
    void applyDirection();
    void placeRenderer();
    // Shows the stored percent.
    void applyPercent();

    Direction _direction = Direction::LEFT;
    float _percent = 100.0f;
    float _totalLength = 0.0f;
    Node* _barRenderer = nullptr; // a Sprite, or a Scale9Sprite while nine-slice is on
    TextureResType _renderBarTexType = TextureResType::LOCAL_FILE;
    Size _barRendererTextureSize;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    std::string _textureFile;
    bool _barRendererAdaptDirty = true;
};

} // namespace ui
} // namespace engine
