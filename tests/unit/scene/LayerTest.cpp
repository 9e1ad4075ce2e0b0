/*
 * Checks how a layer turns its touch, accelerometer and keyboard settings into dispatcher
 * listeners, and which handlers those listeners reach. The fixture starts a running scene, a test
 * adds probe layers that append to the shared log, and events sent straight through the dispatcher
 * are then compared with the exact log contents. A layer has to be both enabled and part of the
 * running scene before it hears a touch.
 */
#include <string>
#include <vector>

#include "engine/core/Acceleration.h"
#include "engine/core/EventAcceleration.h"
#include "engine/core/EventKeyboard.h"
#include "engine/core/EventListenerAcceleration.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/director/Touch.h"
#include "engine/platform/Device.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::EventTouch;
using engine::Layer;
using engine::Touch;

// Records every handler call as "<name>.<handler>".
class ProbeLayer : public Layer {
public:
    // The layer goes to the release pool, so the caller owns nothing: once the pool is drained,
    // the layer lives only while something else, such as its parent, holds it. Name and log are
    // set after init(), so a handler run during init() would go unrecorded.
    static ProbeLayer* create(const std::string& name, std::vector<std::string>* log)
    {
        auto* layer = new ProbeLayer();
        layer->init();
        layer->autorelease();
        layer->_probeName = name;
        layer->_log = log;
        return layer;
    }

    // The base class decides whether the touch is claimed, and its answer is passed on. Tests that
    // expect an ended entry after a began entry rely on that answer claiming the touch.
    bool onTouchBegan(Touch* touch, engine::Event* event) override
    {
        record("began");
        return Layer::onTouchBegan(touch, event);
    }
    void onTouchMoved(Touch* /*touch*/, engine::Event* /*event*/) override { record("moved"); }
    void onTouchEnded(Touch* /*touch*/, engine::Event* /*event*/) override { record("ended"); }
    void onTouchesBegan(const std::vector<Touch*>& touches, engine::Event* /*event*/) override
    {
        record("touchesBegan" + std::to_string(touches.size()));
    }
    void onAcceleration(engine::Acceleration* acceleration, engine::Event* /*event*/) override
    {
        record("acceleration");
        lastX = acceleration->x;
    }
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event* /*event*/) override
    {
        record("keyReleased" + std::to_string(static_cast<int>(keyCode)));
    }

    // Lets a test see whether a listener exists and is still the same one. A pointer kept from
    // here must not be used after a setting changes, since the layer may have dropped that
    // listener.
    engine::EventListener* touchListener() const { return _touchListener; }
    double lastX = 0.0;

private:
    void record(const std::string& what)
    {
        if (_log != nullptr) {
            _log->push_back(_probeName + "." + what);
        }
    }

    std::string _probeName;
    // Not owned: the vector has to outlive the layer. While it is null, record() does nothing.
    std::vector<std::string>* _log = nullptr;
};

class LayerTest : public testsupport::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The accelerometer switch belongs to Device, not to a layer, so it is reset here to keep
        // one test's setting out of the next.
        engine::Device::setAccelerometerEnabled(false);
        scene = runScene();
    }

    void touch(EventTouch::Phase phase)
    {
        // Both phases of a tap send the same _touch object, so the end can be matched to the touch
        // that began.
        _touch.setTouchPoint(0, 100.0f, 100.0f);
        EventTouch event;
        event.setPhase(phase);
        event.setTouches({&_touch});
        dispatcher()->dispatchEvent(&event);
    }

    void tap()
    {
        touch(EventTouch::Phase::BEGAN);
        touch(EventTouch::Phase::ENDED);
    }

    // Asks about a kind of listener in the whole dispatcher, not about one layer, so false means
    // that no layer has one left.
    bool hasOneByOne() const { return dispatcher()->hasEventListener(engine::EventListenerTouchOneByOne::LISTENER_ID); }
    bool hasAllAtOnce() const
    {
        return dispatcher()->hasEventListener(engine::EventListenerTouchAllAtOnce::LISTENER_ID);
    }

    engine::Scene* scene = nullptr;
    std::vector<std::string> log;

private:
    Touch _touch;
};

TEST_F(LayerTest, NewLayerCoversTheWindowCentredOnItsAnchor)
{
    Layer* layer = Layer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_FLOAT_EQ(layer->getContentSize().width, 850.0f);
    EXPECT_FLOAT_EQ(layer->getContentSize().height, 510.0f);
    EXPECT_FLOAT_EQ(layer->getAnchorPoint().x, 0.5f);
    EXPECT_FLOAT_EQ(layer->getAnchorPoint().y, 0.5f);
    // With the anchor respected, a layer at (0, 0) would start at (-425, -255), half of 850 x 510
    // away.
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    // At (0, 0) its lower-left corner is the window's.
    EXPECT_FLOAT_EQ(layer->getBoundingBox().getMinX(), 0.0f);
    EXPECT_FLOAT_EQ(layer->getBoundingBox().getMinY(), 0.0f);
    EXPECT_EQ(layer->getTouchMode(), Layer::ALL_AT_ONCE);
    EXPECT_TRUE(layer->isSwallowsTouches());
    layer->setTag(7);
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = 7>");
}

TEST_F(LayerTest, SceneIsWindowSizedAndIsTheSceneOfItsTree)
{
    EXPECT_FLOAT_EQ(scene->getContentSize().width, 850.0f);
    EXPECT_FLOAT_EQ(scene->getContentSize().height, 510.0f);
    EXPECT_FLOAT_EQ(scene->getAnchorPoint().x, 0.5f);
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    EXPECT_FLOAT_EQ(scene->getBoundingBox().getMinX(), 0.0f);

    Layer* layer = Layer::create();
    engine::Node* leaf = engine::Node::create();
    layer->addChild(leaf);
    scene->addChild(layer);
    EXPECT_EQ(leaf->getScene(), scene);
    EXPECT_EQ(scene->getScene(), scene);

    engine::Node* detached = engine::Node::create();
    detached->addChild(engine::Node::create());
    EXPECT_EQ(detached->getChildren().at(0)->getScene(), nullptr);
}

TEST_F(LayerTest, DefaultModeDeliversAllTouchesAtOnce)
{
    ProbeLayer* layer = ProbeLayer::create("a", &log);
    scene->addChild(layer);
    layer->setTouchEnabled(true);
    EXPECT_TRUE(hasAllAtOnce());
    EXPECT_FALSE(hasOneByOne());

    touch(EventTouch::Phase::BEGAN);
    // The mode was never set, so this is the default; the exact comparison also shows that the
    // one-touch handler stayed silent.
    EXPECT_EQ(log, (std::vector<std::string>{"a.touchesBegan1"}));
}

TEST_F(LayerTest, SwallowingFrontLayerTakesTheTouchAlone)
{
    struct Case {
        bool swallow;
        std::vector<std::string> expected;
    };
    // The front layer has the higher z order and is asked first. If it swallows, the back layer
    // hears neither phase; if not, both layers get the began phase before either gets the ended
    // one.
    const std::vector<Case> cases = {
        {true, {"front.began", "front.ended"}},
        {false, {"front.began", "back.began", "front.ended", "back.ended"}},
    };
    for (const Case& c : cases) {
        log.clear();
        ProbeLayer* back = ProbeLayer::create("back", &log);
        ProbeLayer* front = ProbeLayer::create("front", &log);
        scene->addChild(back, 0);
        scene->addChild(front, 1);
        for (ProbeLayer* layer : {back, front}) {
            // Mode and swallowing are set before touch is enabled, so the listener is created with
            // the final values.
            layer->setTouchMode(Layer::ONE_BY_ONE);
            layer->setSwallowsTouches(c.swallow);
            layer->setTouchEnabled(true);
        }
        tap();
        EXPECT_EQ(log, c.expected) << "swallow " << c.swallow;
        // Both rounds use the same names and the same log, so a pair left in the scene would add
        // entries to the next round.
        back->removeFromParent();
        front->removeFromParent();
    }
}

TEST_F(LayerTest, EnablingTwiceKeepsOneListenerAndDisablingRemovesIt)
{
    ProbeLayer* layer = ProbeLayer::create("a", &log);
    scene->addChild(layer);
    layer->setTouchMode(Layer::ONE_BY_ONE);
    layer->setTouchEnabled(true);
    engine::EventListener* first = layer->touchListener();
    // A second listener would log began and ended twice for the tap below, so the repeated call
    // has to leave the first one in place.
    layer->setTouchEnabled(true);
    EXPECT_EQ(layer->touchListener(), first);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"a.began", "a.ended"}));

    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->touchListener(), nullptr);
    EXPECT_FALSE(hasOneByOne());
    log.clear();
    tap();
    EXPECT_TRUE(log.empty());
}

TEST_F(LayerTest, ChangingSwallowOrModeRebuildsTheListener)
{
    ProbeLayer* layer = ProbeLayer::create("a", &log);
    scene->addChild(layer);
    layer->setTouchMode(Layer::ONE_BY_ONE);
    layer->setTouchEnabled(true);
    engine::EventListener* swallowing = layer->touchListener();
    ASSERT_TRUE(static_cast<engine::EventListenerTouchOneByOne*>(swallowing)->isSwallowTouches());

    layer->setSwallowsTouches(false);
    // The pointer is read again because the change replaces the listener. The cast holds while the
    // mode is ONE_BY_ONE; after the switch below, the layer has a listener of the other type.
    auto* replaced = static_cast<engine::EventListenerTouchOneByOne*>(layer->touchListener());
    ASSERT_NE(replaced, nullptr);
    EXPECT_FALSE(replaced->isSwallowTouches());

    layer->setTouchMode(Layer::ALL_AT_ONCE);
    EXPECT_FALSE(hasOneByOne());
    EXPECT_TRUE(hasAllAtOnce());

    // Without touch enabled, a change only stores the value.
    layer->setTouchEnabled(false);
    layer->setTouchMode(Layer::ONE_BY_ONE);
    EXPECT_EQ(layer->touchListener(), nullptr);
    EXPECT_FALSE(hasOneByOne());
}

TEST_F(LayerTest, OverrideIsCalledAndListenerFollowsTheLayerLifeCycle)
{
    ProbeLayer* layer = ProbeLayer::create("a", &log);
    layer->setTouchMode(Layer::ONE_BY_ONE);
    layer->setTouchEnabled(true);
    // Not running yet: its listener is paused.
    tap();
    EXPECT_TRUE(log.empty());
    scene->addChild(layer);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"a.began", "a.ended"}));
    // A removed layer hears nothing; once gone, it takes its listener with it.
    layer->removeFromParent();
    log.clear();
    tap();
    EXPECT_TRUE(log.empty());
    // The pool still holds the layer after its removal. Draining it drops that reference and
    // destroys the layer, so the pointer must not be used past this point.
    drainPool();
    EXPECT_FALSE(hasOneByOne());
}

TEST_F(LayerTest, AccelerometerSwitchesTheDeviceAndReachesTheHandler)
{
    ProbeLayer* layer = ProbeLayer::create("a", &log);
    const float interval = engine::Device::getAccelerometerInterval();
    // The switch reaches the device at once, even outside a scene, while the interval needs a
    // layer that is both running and enabled.
    layer->setAccelerometerEnabled(true);
    layer->setAccelerometerInterval(0.5);
    EXPECT_FLOAT_EQ(engine::Device::getAccelerometerInterval(), interval) << "ignored before the layer runs";
    EXPECT_TRUE(engine::Device::isAccelerometerEnabled());
    EXPECT_TRUE(layer->isAccelerometerEnabled());

    scene->addChild(layer);
    layer->setAccelerometerInterval(0.25);
    EXPECT_FLOAT_EQ(engine::Device::getAccelerometerInterval(), 0.25f);

    engine::EventAcceleration event(engine::Acceleration(0.5, -0.25, 1.0, 3.0));
    dispatcher()->dispatchEvent(&event);
    EXPECT_EQ(log, (std::vector<std::string>{"a.acceleration"}));
    EXPECT_DOUBLE_EQ(layer->lastX, 0.5);

    layer->setAccelerometerEnabled(false);
    EXPECT_FALSE(engine::Device::isAccelerometerEnabled());
    EXPECT_FALSE(dispatcher()->hasEventListener(engine::EventListenerAcceleration::LISTENER_ID));
    layer->setAccelerometerInterval(0.75);
    EXPECT_FLOAT_EQ(engine::Device::getAccelerometerInterval(), 0.25f) << "ignored while switched off";
}

TEST_F(LayerTest, KeypadSwitchesTheKeyboardListener)
{
    ProbeLayer* layer = ProbeLayer::create("a", &log);
    scene->addChild(layer);
    layer->setKeypadEnabled(true);
    EXPECT_TRUE(layer->isKeypadEnabled());
    EXPECT_TRUE(layer->isKeyboardEnabled());
    EXPECT_TRUE(dispatcher()->hasEventListener(engine::EventListenerKeyboard::LISTENER_ID));

    // The false marks a release, so onKeyReleased() is the handler to run. KEY_BACK has the value
    // 6, which gives keyReleased6.
    engine::EventKeyboard released(engine::EventKeyboard::KeyCode::KEY_BACK, false);
    dispatcher()->dispatchEvent(&released);
    EXPECT_EQ(log, (std::vector<std::string>{"a.keyReleased6"}));

    layer->setKeypadEnabled(false);
    EXPECT_FALSE(dispatcher()->hasEventListener(engine::EventListenerKeyboard::LISTENER_ID));
}

} // namespace
