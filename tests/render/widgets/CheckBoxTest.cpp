/*
 * Drives one check box with simulated touches and checks what its listeners log, what state it
 * reports and which colours it renders. The fixture builds the box from five solid-colour images,
 * and its touch and toggle listeners append names to the same list, so comparing that list proves
 * both which callbacks ran and in what order. The list grows until a test clears it. The last test
 * leaves the box aside and walks the object factory, making one object for each registered name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ObjectFactory.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Scale9Sprite.h"
#include "tests/render/widgets/WidgetRenderTest.h"

namespace {

using engine::Ref;
using engine::Size;
using engine::Vec2;
using engine::ui::CheckBox;
using engine::ui::Widget;
using Phase = engine::EventTouch::Phase;
using widgetrender::rgbNear;

const char* eventName(CheckBox::EventType event)
{
    return event == CheckBox::EventType::SELECTED ? "SELECTED" : "UNSELECTED";
}

const char* touchName(Widget::TouchEventType type)
{
    switch (type) {
    case Widget::TouchEventType::BEGAN:
        return "BEGAN";
    case Widget::TouchEventType::MOVED:
        return "MOVED";
    case Widget::TouchEventType::ENDED:
        return "ENDED";
    case Widget::TouchEventType::CANCELED:
        return "CANCELED";
    }
    // Reached only for a value outside the four cases; the question mark would then show up in the
    // failed list comparison.
    return "?";
}

// An old-style listener logging into the test's list.
class CheckTarget : public Ref {
public:
    // The log is borrowed, so the list has to outlive this target.
    explicit CheckTarget(std::vector<std::string>* log)
        : _log(log)
    {
    }
    void onCheck(Ref* /*sender*/, CheckBox::EventType event)
    {
        // The prefix tells this entry from the one the fixture's lambda logs for the same toggle.
        _log->push_back(std::string("selector:") + eventName(event));
    }

private:
    std::vector<std::string>* _log;
};

// Box 40 x 40 blue, pressed box green, cross 20 x 20 white, disabled box grey,
// disabled cross 20 x 20 black; the box centred at (200, 200).
class CheckBoxTest : public widgetrender::WidgetRenderTest {
protected:
    void SetUp() override
    {
        WidgetRenderTest::SetUp();
        // Each image has its own colour, so a single pixel tells which one is on top.
        writePng("box.png", 40, 40, widgetrender::solidImage(40, 40, 0, 0, 255));
        writePng("box-pressed.png", 40, 40, widgetrender::solidImage(40, 40, 0, 255, 0));
        writePng("cross.png", 20, 20, widgetrender::solidImage(20, 20, 255, 255, 255));
        writePng("box-disabled.png", 40, 40, widgetrender::solidImage(40, 40, 128, 128, 128));
        writePng("cross-disabled.png", 20, 20, widgetrender::solidImage(20, 20, 0, 0, 0));
        box = CheckBox::create("box.png", "box-pressed.png", "cross.png", "box-disabled.png", "cross-disabled.png");
        box->setPosition(Vec2(200, 200));
        scene->addChild(box);
        box->addTouchEventListener([this](Ref*, Widget::TouchEventType type) { events.push_back(touchName(type)); });
        box->addEventListener([this](Ref*, CheckBox::EventType event) { events.push_back(eventName(event)); });
    }

    // Colour at the centre (cross) and near the edge (box only).
    void expectLook(int centre[3], int edge[3])
    {
        renderScene();
        EXPECT_TRUE(rgbNear(pixelAtGL(200, 200), centre[0], centre[1], centre[2])) << "centre";
        // The box spans 180-220 and the cross 190-210, so x = 215 is on the box but clear of the
        // cross.
        EXPECT_TRUE(rgbNear(pixelAtGL(200 + 15, 200), edge[0], edge[1], edge[2])) << "edge";
    }

    // Borrowed: the scene's reference keeps the box alive, so a test that takes it out of the
    // scene and still needs it has to retain it first.
    CheckBox* box = nullptr;
    std::vector<std::string> events;
};

TEST_F(CheckBoxTest, TapsToggleAndReportAfterTheTouchEnds)
{
    EXPECT_FALSE(box->getSelectedState());
    EXPECT_TRUE(box->isTouchEnabled());
    tap(200, 200);
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "ENDED", "SELECTED"}));
    EXPECT_TRUE(box->getSelectedState());
    events.clear();
    tap(200, 200);
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "ENDED", "UNSELECTED"}));
    EXPECT_FALSE(box->getSelectedState());

    // Dragged off and released outside: no toggle, no event.
    events.clear();
    touch(Phase::BEGAN, 200, 200);
    touch(Phase::MOVED, 400, 400);
    touch(Phase::ENDED, 400, 400);
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "MOVED", "CANCELED"}));
    EXPECT_FALSE(box->getSelectedState());
}

TEST_F(CheckBoxTest, SettingTheStateIsSilentAndBothCallbackFormsAreCalledInOrder)
{
    // The second call repeats the value already set; neither the change nor the repeat may log
    // anything.
    box->setSelectedState(true);
    box->setSelectedState(true);
    EXPECT_TRUE(events.empty());
    CheckTarget target(&events);
    // Added beside the fixture's lambda, not in its place: one tap logs the lambda's entry first
    // and this one second.
    box->addEventListenerCheckBox(&target, engine::ui::checkBoxSelector(&CheckTarget::onCheck));
    tap(200, 200);
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "ENDED", "UNSELECTED", "selector:UNSELECTED"}));
}

TEST_F(CheckBoxTest, LooksShowTheStateWhetherPressedOrDisabled)
{
    int blue[3] = {0, 0, 255};
    int green[3] = {0, 255, 0};
    int white[3] = {255, 255, 255};
    int grey[3] = {128, 128, 128};
    int black[3] = {0, 0, 0};
    // Unselected, the cross is hidden and the box colour shows at the centre too.
    expectLook(blue, blue);
    box->setSelectedState(true);
    expectLook(white, blue);
    touch(Phase::BEGAN, 200, 200);
    // Pressing swaps the box image alone; the white cross stays on top.
    expectLook(white, green);
    // A cancelled touch ends the press without toggling, so the box is still selected for the
    // checks that follow.
    touch(Phase::CANCELLED, 200, 200);
    box->setBright(false);
    expectLook(black, grey);
    box->setBright(true);
    expectLook(white, blue);
    box->setSelectedState(false);
    box->setBright(false);
    // With the box unselected the disabled cross is hidden as well, so grey shows at both points.
    expectLook(grey, grey);
}

TEST_F(CheckBoxTest, OnlyTheBoxSizesTheWidget)
{
    EXPECT_TRUE(box->getContentSize().equals(Size(40, 40)));
    writePng("big.png", 60, 60, widgetrender::solidImage(60, 60, 255, 0, 0));
    box->loadTextureFrontCross("big.png");
    EXPECT_TRUE(box->getContentSize().equals(Size(40, 40)));
    box->loadTextureBackGround("big.png");
    EXPECT_TRUE(box->getContentSize().equals(Size(60, 60)));
    // Stretched, every image follows the widget's size.
    box->ignoreContentAdaptWithSize(false);
    // The widget now spans 160-240 and keeps that size when the 40-point image is loaded: 238 is
    // box, 242 is background.
    box->setContentSize(Size(80, 80));
    box->loadTextureBackGround("box.png");
    renderScene();
    EXPECT_TRUE(rgbNear(pixelAtGL(200 + 38, 200 + 38), 0, 0, 255));
    EXPECT_TRUE(rgbNear(pixelAtGL(200 + 42, 200), 0, 0, 0));
    // The 60-point cross, stretched to 80, covers the whole box.
    box->setSelectedState(true);
    renderScene();
    // At its own 60 points the cross would end at 230, so red at 238 proves the stretch.
    EXPECT_TRUE(rgbNear(pixelAtGL(200 + 38, 200 + 38), 255, 0, 0));
}

TEST_F(CheckBoxTest, CloneKeepsImagesStateAndListeners)
{
    box->setSelectedState(true);
    auto* copy = dynamic_cast<CheckBox*>(box->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getSelectedState());
    // With the original gone, only the copy can receive the tap at the same place.
    box->removeFromParent();
    scene->addChild(copy);
    tap(200, 200);
    // UNSELECTED shows that the copy started out selected, and the entries reach this list through
    // the listeners it took over.
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "ENDED", "UNSELECTED"}));
    renderScene();
    EXPECT_TRUE(rgbNear(pixelAtGL(200, 200), 0, 0, 255));
}

// Under AddressSanitizer: the ENDED handler closes the pop-up, and the toggle and its
// event still happen on a live check box.
TEST_F(CheckBoxTest, HandlerMayRemoveTheCheckBoxsTree)
{
    engine::Node* popup = engine::Node::create();
    scene->addChild(popup);
    // Removal drops the scene's reference; this one carries the box over until the pop-up holds
    // it.
    box->retain();
    box->removeFromParent();
    popup->addChild(box);
    box->release();
    // Takes the place of the fixture's touch listener, which is why each touch name is logged once
    // below.
    box->addTouchEventListener([this, popup](Ref*, Widget::TouchEventType type) {
        events.push_back(touchName(type));
        if (type == Widget::TouchEventType::ENDED) {
            popup->removeFromParent();
        }
    });
    // Drops the reference left from creation, so the scene's is the last one and removing the
    // pop-up inside the handler really destroys it.
    drainPool();
    ASSERT_EQ(popup->getReferenceCount(), 1u);
    tap(200, 200);
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "ENDED", "SELECTED"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// Every registered class can be made by its name, which survives static linking; the
// widgets register under their class names.
TEST_F(CheckBoxTest, EveryRegisteredNameCreatesItsClass)
{
    engine::ObjectFactory* factory = engine::ObjectFactory::getInstance();
    for (const char* name : {"Button", "CheckBox", "ImageView", "Layout", "Scale9Sprite"}) {
        EXPECT_TRUE(factory->isRegistered(name)) << name;
    }
    EXPECT_FALSE(factory->isRegistered("Widget"));
    for (const std::string& name : factory->getRegisteredNames()) {
        SCOPED_TRACE(name);
        Ref* object = factory->createObject(name);
        ASSERT_NE(object, nullptr);
        // Registered classes need not be nodes; the description is compared just for those that
        // are.
        auto* node = dynamic_cast<engine::Node*>(object);
        if (node != nullptr) {
            // Text describes itself as the label it stands for.
            EXPECT_EQ(node->getDescription(), name == "Text" ? std::string("Label") : name);
        }
    }
}

} // namespace
