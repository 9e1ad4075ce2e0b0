/*
 * Checks a button that shows an armature and changes its movement or scale with the press state.
 * The tests add a button to the scene, send touches at its centre or call it directly, step time,
 * and then read the armature's movement, scale, parent or reference count. Two ways of swapping
 * the armature are covered: one changes only the held reference, the other also replaces the child
 * node.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editor-data/Armature.h"
#include "game/core/ButtonArmature.h"
#include "tests/render/game/core/GameRenderTest.h"

namespace {

using editor::Armature;
using editor::MovementEventType;
using Phase = engine::EventTouch::Phase;
using TouchType = engine::ui::Widget::TouchEventType;

// An old-style movement listener: a target with a member function.
class MovementTarget : public engine::Ref {
public:
    void onMovement(Armature*, MovementEventType type, const std::string& movement)
    {
        // Writes an event as the type's number, a colon and the movement name, so one string
        // comparison covers both.
        events.push_back(std::to_string(static_cast<int>(type)) + ":" + movement);
    }
    std::vector<std::string> events;
};

class ButtonArmatureTest : public gametest::GameRenderTest {
protected:
    // A chest button centred at (425, 255), its presses recorded.
    ButtonArmature* addButton(const std::string& pressed, const std::string& disabled = "")
    {
        ButtonArmature* button = ButtonArmature::create("dbaoxiang", "bx03", pressed, disabled);
        button->setPosition(425.0f, 255.0f);
        // The listener stores touch types as numbers: 0 for a press, 2 for a release over the
        // button.
        button->addTouchEventListener(
            [this](engine::Ref*, TouchType type) { touches.push_back(static_cast<int>(type)); });
        // The scene takes its own reference here, which keeps the button alive when a test drains
        // the pool.
        scene->addChild(button);
        return button;
    }
    static std::string movementOf(const ButtonArmature* button)
    {
        return button->getArmature()->getAnimation()->getCurrentMovementID();
    }

    std::vector<int> touches;
};

TEST_F(ButtonArmatureTest, TheButtonTakesItsArmaturesSizeWithTheArmatureCentred)
{
    ButtonArmature* button = addButton("");
    Armature* armature = button->getArmature();
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getParent(), button);
    EXPECT_EQ(movementOf(button), "bx03");
    const engine::Rect box = button->getArmatureBoundingBox();
    EXPECT_GT(box.size.width, 50.0f);
    EXPECT_GT(box.size.height, 50.0f);
    // The button's size comes from the armature's bounding box, so the touch area matches what is
    // drawn, and half of that size is the armature's position.
    EXPECT_EQ(button->getContentSize().width, box.size.width);
    EXPECT_EQ(button->getContentSize().height, box.size.height);
    EXPECT_EQ(armature->getPosition(), engine::Vec2(box.size.width / 2.0f, box.size.height / 2.0f));
    EXPECT_TRUE(button->isTouchEnabled());
}

TEST_F(ButtonArmatureTest, WithoutAPressedMovementTheArmatureSwellsWhileHeld)
{
    ButtonArmature* button = addButton("");
    Armature* armature = button->getArmature();
    advance(0.0f);
    touch(Phase::BEGAN, 425.0f, 255.0f);
    EXPECT_EQ(touches, (std::vector<int>{0}));
    // Starts the clock of the scale action that the press has just created; without it the first
    // timed step could be lost.
    advance(0.0f);
    advance(0.05f);
    // Growth is even over 0.1 s: 1.05 at half time, 1.1 at the end. The movement stays "bx03"
    // because no pressed one was given.
    EXPECT_NEAR(armature->getScale(), 1.05f, 0.001f);
    advance(0.05f);
    EXPECT_NEAR(armature->getScale(), 1.1f, 0.001f);
    EXPECT_EQ(movementOf(button), "bx03");

    touch(Phase::ENDED, 425.0f, 255.0f);
    EXPECT_EQ(touches, (std::vector<int>{0, 2}));
    advance(0.0f);
    // Shrinking takes 0.05 s, half the time of growing, so 0.025 s is already the middle, at 1.05.
    advance(0.025f);
    EXPECT_NEAR(armature->getScale(), 1.05f, 0.001f);
    advance(0.025f);
    EXPECT_NEAR(armature->getScale(), 1.0f, 0.001f);
}

TEST_F(ButtonArmatureTest, EachPressStatePlaysItsMovement)
{
    ButtonArmature* button = addButton("bx02", "bx02");
    // A scale that the press must undo: with a pressed movement the armature goes to 1 and plays
    // that movement, instead of swelling.
    button->getArmature()->setScale(0.5f);
    touch(Phase::BEGAN, 425.0f, 255.0f);
    EXPECT_EQ(movementOf(button), "bx02");
    EXPECT_EQ(button->getArmature()->getScale(), 1.0f);
    touch(Phase::ENDED, 425.0f, 255.0f);
    EXPECT_EQ(movementOf(button), "bx03");

    // The names come in the order normal, pressed, disabled. Losing brightness plays the third and
    // regaining it plays the first.
    button->setMovementNames("bx03", "bx02", "bx02");
    button->setBright(false);
    EXPECT_EQ(movementOf(button), "bx02");
    button->setBright(true);
    EXPECT_EQ(movementOf(button), "bx03");
    button->play("bx02");
    EXPECT_EQ(movementOf(button), "bx02");
}

TEST_F(ButtonArmatureTest, AButtonWithoutAnArmatureTakesNoTouches)
{
    ButtonArmature* button = ButtonArmature::create(nullptr, "a", "b", "c");
    // A null name still gives a button, only one without an armature, so callers can't take a
    // non-null result as proof that there is something to show.
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(logged("no armature given"));
    button->setPosition(425.0f, 255.0f);
    button->addTouchEventListener([this](engine::Ref*, TouchType type) { touches.push_back(static_cast<int>(type)); });
    scene->addChild(button);
    touch(Phase::BEGAN, 425.0f, 255.0f);
    touch(Phase::ENDED, 425.0f, 255.0f);
    EXPECT_TRUE(touches.empty());
    // These calls would normally start a movement; with no armature they must do nothing rather
    // than use a null pointer.
    button->setBright(false);
    button->setBright(true);
    button->play("bx02");
    EXPECT_EQ(button->getArmatureBoundingBox().size.width, 0.0f);
}

TEST_F(ButtonArmatureTest, HoldingAnotherArmatureKeepsTheShownOne)
{
    ButtonArmature* button = addButton("");
    Armature* shown = button->getArmature();
    const unsigned int held = shown->getReferenceCount();
    // Setting the armature already held must leave its count unchanged.
    button->setArmatureRef(shown);
    EXPECT_EQ(shown->getReferenceCount(), held);

    Armature* other = Armature::create("dqita");
    const unsigned int otherCount = other->getReferenceCount();
    button->setArmatureRef(other);
    // The held reference moves from the old armature to the new one: one count up, one down. The
    // node tree is not touched, so the old armature stays on the button, kept alive by its parent,
    // and the new one has no parent yet.
    EXPECT_EQ(other->getReferenceCount(), otherCount + 1);
    EXPECT_EQ(shown->getReferenceCount(), held - 1);
    EXPECT_EQ(button->getArmature(), other);
    EXPECT_EQ(shown->getParent(), button);
    EXPECT_EQ(other->getParent(), nullptr);
}

TEST_F(ButtonArmatureTest, ASecondArmatureReplacesTheFirst)
{
    ButtonArmature* button = addButton("");
    Armature* first = button->getArmature();
    // The test's own reference keeps the first armature readable after the button lets it go.
    first->retain();
    // Clears pending autoreleases so the count checked below is exact. It must come before the
    // second armature is created, which would otherwise lose its only reference here.
    drainPool();
    Armature* second = Armature::create("dqita");
    button->setArmature(second, "djinbi_fei", "", "");
    EXPECT_EQ(first->getParent(), nullptr);
    // Only the test's reference is left, so the button gave up both its held reference and the
    // child link.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getParent(), button);
    EXPECT_EQ(movementOf(button), "djinbi_fei");
    EXPECT_EQ(button->getContentSize().width, second->getBoundingBox().size.width);
    first->release();
}

TEST_F(ButtonArmatureTest, TheEndOfAMovementDropsTheTargetListener)
{
    ButtonArmature* button = addButton("");
    // Created with new and not autoreleased, so the test owns it until the release at the end.
    auto* target = new MovementTarget();
    editor::ArmatureAnimation* animation = button->getArmature()->getAnimation();
    animation->setMovementEventCallFunc(target, movementEvent_selector(MovementTarget::onMovement));
    std::vector<std::string> functionEvents;
    button->setMovementEventCallFunc([&functionEvents](Armature*, MovementEventType type, const std::string& id) {
        functionEvents.push_back(std::to_string(static_cast<int>(type)) + ":" + id);
    });
    // A START event must leave the target listener in place; the events gathered after the next
    // play show that it did.
    button->onMovementEvent(button->getArmature(), MovementEventType::START, "bx03");
    button->play("bx02");
    advance(0.0f);
    advance(1.0f / 60.0f, 2);
    EXPECT_FALSE(target->events.empty());

    // Reports the end of a movement by hand, which drops the target listener but keeps the
    // function listener.
    button->onMovementEvent(button->getArmature(), MovementEventType::COMPLETE, "bx02");
    // Both lists are emptied so that what they hold afterwards comes from the second play alone.
    target->events.clear();
    functionEvents.clear();
    button->play("bx02");
    advance(1.0f / 60.0f, 40);
    EXPECT_TRUE(target->events.empty());
    EXPECT_FALSE(functionEvents.empty());
    target->release();
}

TEST_F(ButtonArmatureTest, TheChestButtonShowsOnScreen)
{
    ButtonArmature* button = addButton("");
    // The opening shows every part of the chest.
    button->play("bx02");
    advance(0.0f);
    advance(1.0f / 60.0f, 10);
    draw();
    const std::string path = screenshot("savlen-button-armature.png");
    // Sampled 15 below the button's centre. A pixel with red, green and blue all above 245 counts
    // as near white, meaning no chest was drawn there.
    const std::array<uint8_t, 4> centre = pixelAtGL(425, 240);
    EXPECT_FALSE(centre[0] > 245 && centre[1] > 245 && centre[2] > 245) << path;
}

} // namespace
