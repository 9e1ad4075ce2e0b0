#pragma once

#include <functional>
#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/widgets/Widget.h"

namespace engine {

class Sprite;

namespace ui {

// A horizontal slider: a bar, a progress image over it from its left end up to the
// percent, and a ball at the end of the progress. Only the ball can be grabbed; the
// percent follows the finger while it drags, and every change is reported. The release
// of a drag reports ENDED wherever the finger is: the drag has already set the value.
class Slider : public Widget {
public:
    enum class EventType {
        PERCENT_CHANGED = 0,
    };

    // Old-style callback: a member function of a target that is not retained.
    using SliderSelector = void (Ref::*)(Ref*, EventType);
    using SliderCallback = std::function<void(Ref*, EventType)>;

    static Slider* create();
    static Ref* createInstance() { return create(); }

    Slider();
    ~Slider() override;

    std::string getDescription() const override { return "Slider"; }
    bool init() override;

    // An empty name keeps the current image.
    void loadBarTexture(const std::string& fileName, TextureResType type = TextureResType::LOCAL_FILE);
    void loadProgressBarTexture(const std::string& fileName, TextureResType type = TextureResType::LOCAL_FILE);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
        TextureResType type = TextureResType::LOCAL_FILE);
    void loadSlidBallTextureNormal(const std::string& normal, TextureResType type = TextureResType::LOCAL_FILE);
    void loadSlidBallTexturePressed(const std::string& pressed, TextureResType type = TextureResType::LOCAL_FILE);
    void loadSlidBallTextureDisabled(const std::string& disabled, TextureResType type = TextureResType::LOCAL_FILE);

    // Nine-slice stretches the bar and the progress, never the ball.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Stored always; applied while nine-slice is on.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsBarRenderer() const { return _capInsetsBarRenderer; }
    void setCapInsetsProgressBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsProgressBarRenderer() const { return _capInsetsProgressBarRenderer; }

    // Clamped to 0..100. Reports nothing: only touches do.
    void setPercent(int percent);
    int getPercent() const { return _percent; }

    // Called each time a touch grabs or drags the ball: the selector first, then the callback.
    void addEventListenerSlider(Ref* target, SliderSelector selector);
    void addEventListener(const SliderCallback& callback);

    // Whether the point lies on the ball.
    bool hitTest(const Vec2& worldPoint) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // While nine-slice is on the slider keeps the size set on it: ignoring is refused.
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override { return _barRenderer; }
    Size getVirtualRendererSize() const override;

    // The renderers, for inspection.
    Node* getBarRenderer() const { return _barRenderer; }
    Node* getProgressBarRenderer() const { return _progressBarRenderer; }
    Node* getSlidBallRenderer() const { return _slidBallRenderer; }
    Sprite* getSlidBallNormalRenderer() const { return _slidBallNormalRenderer; }
    Sprite* getSlidBallPressedRenderer() const { return _slidBallPressedRenderer; }
    Sprite* getSlidBallDisabledRenderer() const { return _slidBallDisabledRenderer; }

protected:
    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

private:
    // The percent under a point in world space; false while the bar has no length.
    bool percentAt(const Vec2& worldPoint, int* percent) const;
    // Follows a touch to the point and reports the change.
    void slideTo(const Vec2& worldPoint);
    void percentChangedEvent();
    // Shows one ball image; a look without an image of its own shows the normal ball.
    void showBall(Sprite* ball);
    // Shows the ball of the current look again (after a ball image was loaded).
    void refreshBall();
    void barRendererScaleChangedWithSize();
    void progressBarRendererScaleChangedWithSize();

    Node* _barRenderer = nullptr;
    Node* _progressBarRenderer = nullptr;
    Size _progressBarTextureSize;
    Sprite* _slidBallNormalRenderer = nullptr;
    Sprite* _slidBallPressedRenderer = nullptr;
    Sprite* _slidBallDisabledRenderer = nullptr;
    Node* _slidBallRenderer = nullptr;
    float _barLength = 0.0f;
    int _percent = 0;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    std::string _textureFile;
    std::string _progressBarTextureFile;
    std::string _slidBallNormalTextureFile;
    std::string _slidBallPressedTextureFile;
    std::string _slidBallDisabledTextureFile;
    Rect _capInsetsBarRenderer;
    Rect _capInsetsProgressBarRenderer;
    Ref* _sliderEventListener = nullptr; // not retained
    SliderSelector _sliderEventSelector = nullptr;
    SliderCallback _eventCallback;
    TextureResType _barTexType = TextureResType::LOCAL_FILE;
    TextureResType _progressBarTexType = TextureResType::LOCAL_FILE;
    TextureResType _ballNTexType = TextureResType::LOCAL_FILE;
    TextureResType _ballPTexType = TextureResType::LOCAL_FILE;
    TextureResType _ballDTexType = TextureResType::LOCAL_FILE;
    bool _barRendererAdaptDirty = true;
    bool _progressBarRendererDirty = true;
};

// Turns `&MyClass::onSlide` into a Slider::SliderSelector.
template <class T>
Slider::SliderSelector sliderSelector(void (T::*method)(Ref*, Slider::EventType))
{
    return static_cast<Slider::SliderSelector>(method);
}

} // namespace ui
} // namespace engine
