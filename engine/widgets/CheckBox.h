#pragma once

#include <functional>
#include <string>

#include "engine/widgets/Widget.h"

namespace engine {

class Sprite;

namespace ui {

// A two-state toggle from five images: the box, the box while pressed, the cross shown
// when selected, and disabled versions of the box and the cross. A tap that ends on
// the box flips the state and reports it.
class CheckBox : public Widget {
public:
    enum class EventType {
        SELECTED = 0,
        UNSELECTED = 1,
    };
    using CheckBoxSelector = void (Ref::*)(Ref*, EventType);
    using CheckBoxCallback = std::function<void(Ref*, EventType)>;

    static CheckBox* create();
    static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
        const std::string& cross, const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
        TextureResType type = TextureResType::LOCAL_FILE);
    static Ref* createInstance() { return create(); }

    CheckBox();
    ~CheckBox() override;

    std::string getDescription() const override { return "CheckBox"; }
    bool init() override;
    virtual bool init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
        const std::string& backGroundDisabled, const std::string& frontCrossDisabled, TextureResType type);

    void loadTextures(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
        const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
        TextureResType type = TextureResType::LOCAL_FILE);
    // An empty name keeps the current image. Only the box sizes the widget.
    void loadTextureBackGround(const std::string& name, TextureResType type = TextureResType::LOCAL_FILE);
    void loadTextureBackGroundSelected(const std::string& name, TextureResType type = TextureResType::LOCAL_FILE);
    void loadTextureFrontCross(const std::string& name, TextureResType type = TextureResType::LOCAL_FILE);
    void loadTextureBackGroundDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL_FILE);
    void loadTextureFrontCrossDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL_FILE);

    // Changes the state without an event.
    void setSelectedState(bool selected);
    bool getSelectedState() const { return _isSelected; }

    // Both forms may be set; the function object is called first.
    void addEventListenerCheckBox(Ref* target, CheckBoxSelector selector);
    void addEventListener(const CheckBoxCallback& callback);

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void releaseUpEvent() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

private:
    // The five images in drawing order.
    enum Part { BACKGROUND, BACKGROUND_SELECTED, FRONT_CROSS, BACKGROUND_DISABLED, FRONT_CROSS_DISABLED, PART_COUNT };

    struct Image {
        Sprite* renderer = nullptr;
        std::string fileName;
        TextureResType type = TextureResType::LOCAL_FILE;
        bool dirty = true;
    };

    void loadPart(Part part, const std::string& name, TextureResType type);
    void show(bool background, bool backgroundSelected, bool cross, bool backgroundDisabled, bool crossDisabled);
    void fireEvent(EventType event);

    Image _images[PART_COUNT];
    bool _isSelected = true;
    Ref* _checkBoxEventListener = nullptr; // not retained
    CheckBoxSelector _checkBoxEventSelector = nullptr;
    CheckBoxCallback _checkBoxEventCallback;
};

// Turns `&MyClass::onCheck` into a CheckBox::CheckBoxSelector.
template <class T>
CheckBox::CheckBoxSelector checkBoxSelector(void (T::*method)(Ref*, CheckBox::EventType))
{
    return static_cast<CheckBox::CheckBoxSelector>(method);
}

} // namespace ui
} // namespace engine
