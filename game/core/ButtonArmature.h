#pragma once

#include <string>

#include "engine/core/Rect.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/widgets/Widget.h"

namespace editor {
class Armature;
} // namespace editor

// A touchable button drawn by a skeletal armature: each press state plays its movement,
// or, without a pressed movement, the armature swells while held. The widget takes the
// armature's size with the armature at its centre. Without an armature it takes no
// touches.
class ButtonArmature : public engine::ui::Widget {
public:
    using MovementListener = editor::ArmatureAnimation::MovementListener;

    static ButtonArmature* create(editor::Armature* armature, const std::string& normal, const std::string& pressed,
        const std::string& disabled);
    // The armature made from its loaded data by name.
    static ButtonArmature* create(const std::string& armatureName, const std::string& normal,
        const std::string& pressed, const std::string& disabled);

    ButtonArmature() = default;
    ~ButtonArmature() override;

    std::string getDescription() const override { return "ButtonArmature"; }
    bool hitTest(const engine::Vec2& worldPoint) override;
    // The content size follows the armature's bounding box.
    engine::Size getVirtualRendererSize() const override;

    virtual bool init(editor::Armature* armature, const std::string& normal, const std::string& pressed,
        const std::string& disabled);
    // Shows the armature (in place of an earlier one) playing the normal movement.
    virtual void setArmature(editor::Armature* armature, const std::string& normal, const std::string& pressed,
        const std::string& disabled);
    virtual void setMovementNames(const std::string& normal, const std::string& pressed, const std::string& disabled);
    // At the end of a movement, drops the animation's target-and-selector listener.
    virtual void onMovementEvent(editor::Armature* armature, editor::MovementEventType type,
        const std::string& movementId);
    // The zero rectangle without an armature.
    virtual engine::Rect getArmatureBoundingBox() const;
    virtual editor::Armature* getArmature() const { return _armature; }
    // Holds another armature without showing it.
    virtual void setArmatureRef(editor::Armature* armature);

    void play(const std::string& movement);
    void setMovementEventCallFunc(const MovementListener& listener);

protected:
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;

private:
    // Scale 1.0 and the movement, when there is one.
    void showMovement(const std::string& movement);
    void swellTo(float scale, float seconds);

    editor::Armature* _armature = nullptr; // retained
    std::string _normal;
    std::string _pressed;
    std::string _disabled;
};
