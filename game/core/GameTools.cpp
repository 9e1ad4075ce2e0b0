/*
 * Gives the screens common helpers for server time, stored settings, texts, touch blocking and the
 * pop animation of panels. The pop helpers share popPosition: savePosition stores a widget's
 * place, and popAction starts a panel there on the way in and sends it there on the way out, so
 * savePosition has to run first. The time strings are returned as pointers into autoreleased
 * strings and must be copied if they are to be kept.
 */
#include "game/core/GameTools.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Log.h"
#include "engine/core/__Array.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/director/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/CallFunc.h"
#include "engine/scene/EaseSineIn.h"
#include "engine/scene/EaseSineOut.h"
#include "engine/scene/MoveTo.h"
#include "engine/scene/Node.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/text/Label.h"
#include "engine/widgets/Layout.h"
#include "game/core/PaidButton.h"
#include "game/base/ClockText.h"
#include "game/core/PromptBubble.h"
#include "game/data/SXml.h"
#include "game/data/SXmlManage.h"
#include "game/player/UserData.h"

// One value for all screens: a later savePosition also changes where a panel that is already open
// goes when it closes.
engine::Vec2 GameTools::popPosition;

namespace {

const int kHour = 3600;
const int kDay = 86400;
const float kPopSeconds = 0.2f;
const float kPopSmallScale = 0.1f;

// The pointer is good only as long as the autoreleased string behind it, which nothing here
// retains.
const char* autoreleased(const std::string& text)
{
    return engine::__String::create(text)->getCString();
}

// The word for day; empty, with a log line, when the texts table lacks it.
std::string dayWord()
{
    const char* const key = "shangdiandanweitian";
    const SXml* words = SXmlManage::getInstance()->getXml("xml/words.xml");
    const char* word = words != nullptr ? words->getCString(key, "name", nullptr) : nullptr;
    if (word == nullptr) {
        engine::log("xml/words.xml has no text \"%s\"; the day count shows without its word", key);
        return std::string();
    }
    return word;
}

// This and sineOut have the same signature, so popAction can hold either one in a single variable.
engine::ActionInterval* sineIn(engine::ActionInterval* action)
{
    return engine::EaseSineIn::create(action);
}

engine::ActionInterval* sineOut(engine::ActionInterval* action)
{
    return engine::EaseSineOut::create(action);
}

} // namespace

std::tm GameTools::getLocalTime()
{
    // The moment comes from the server, but localtime_r turns it into a date in the device's time
    // zone.
    const std::time_t clock = UserData::getInstance()->serverTime;
    std::tm local{};
    localtime_r(&clock, &local);
    return local;
}

int GameTools::getDayOfYear()
{
    // Counts from 0, so 1 January is 0 and 31 December is 364, or 365 in a leap year.
    return getLocalTime().tm_yday;
}

void GameTools::setIntForKey(const char* key, int value)
{
    if (key == nullptr || *key == '\0') {
        engine::log("setting of %d refused: no key", value);
        return;
    }
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(key, value);
    store->flush();
}

int GameTools::getIntForKey(const char* key, int defaultValue)
{
    if (key == nullptr || *key == '\0') {
        engine::log("setting read without a key; %d is used", defaultValue);
        return defaultValue;
    }
    return engine::UserDefault::getInstance()->getIntegerForKey(key, defaultValue);
}

const char* GameTools::getTimeString(int seconds)
{
    return getTimeString(seconds, ":");
}

const char* GameTools::getTimeString(int seconds, const std::string& separator)
{
    return autoreleased(ClockText::format(seconds, separator));
}

const char* GameTools::getDayTimeString(int seconds)
{
    if (seconds < kDay) {
        return getTimeString(seconds);
    }
    // For 93784 seconds the day count is 1 and the rest 7384, giving 2 hours, 03 minutes and 04
    // seconds. The hours are not padded; minutes and seconds get two digits.
    const int rest = seconds % kDay;
    return engine::__String::createWithFormat("%d%s%d:%.2d:%.2d", seconds / kDay, dayWord().c_str(), rest / kHour,
        rest % kHour / 60, rest % 60)
        ->getCString();
}

void GameTools::setZheZhao(engine::Node* parent, bool remove)
{
    if (parent == nullptr) {
        engine::log("touch blocker: no parent given");
        return;
    }
    if (remove) {
        parent->removeChildByTag(kZheZhaoTag, true);
        return;
    }
    // One blocker per parent however often it is asked for. Requests are not counted, so a single
    // removal lifts it.
    if (parent->getChildByTag(kZheZhaoTag) != nullptr) {
        return;
    }
    engine::ui::Layout* blocker = engine::ui::Layout::create();
    blocker->setAnchorPoint(engine::Vec2::ZERO);
    blocker->setPosition(engine::Vec2::ZERO);
    blocker->setSize(engine::Director::getInstance()->getWinSize());
    blocker->setTouchEnabled(true);
    // The constant serves as both z-order and tag: the tag is how the removal above finds the
    // blocker, and children with a higher z-order stay above it.
    parent->addChild(blocker, kZheZhaoTag, kZheZhaoTag);
}

void GameTools::swallowTouches(engine::Node* node)
{
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch and, with swallowing on, keeps it from what lies beneath.
    // While the node is hidden, touches pass through.
    listener->onTouchBegan = [node](engine::Touch*, engine::Event*) { return node->isVisible(); };
    node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
}

PromptBubble* GameTools::prompt(engine::Node* parent, const engine::Vec2& position, float seconds, const char* text,
    int piece)
{
    return PromptBubble::show(parent, position, seconds, text, piece);
}

void GameTools::savePosition(engine::Node* from)
{
    if (from == nullptr) {
        engine::log("pop-in position not saved: no widget given");
        return;
    }
    // Stored in world coordinates, while popAction uses it as a position in the panel's parent, so
    // the two spaces have to coincide for the panel to start at the widget.
    popPosition = from->convertToWorldSpace(from->getAnchorPointInPoints());
}

void GameTools::popAction(engine::CallFunc* done, engine::Node* panel, bool in)
{
    if (panel == nullptr) {
        // Nothing to animate; the caller's ending (usually closing the screen) still runs.
        engine::log("pop-%s without a panel: only its ending runs", in ? "in" : "out");
        if (done != nullptr) {
            done->execute();
        }
        return;
    }
    // These first values are those of the way out: move to the saved point and shrink to a tenth.
    // The branch for the way in replaces them.
    engine::Vec2 target = popPosition;
    // A board its layout draws smaller (to fit under the menu's top bar) grows to that size.
    const float own = panel->getScale();
    float scale = kPopSmallScale * own;
    auto ease = sineIn;
    if (in) {
        // Position must be read before the panel is moved below, or the target would be the saved
        // point and the panel would stay there. For a panel scaled 0.8 the way in runs from 0.08
        // to 0.8.
        target = panel->getPosition();
        scale = own;
        ease = sineOut;
        panel->setScale(kPopSmallScale * own);
        panel->setPosition(popPosition);
    }
    // A paid button on the panel takes no tap while the panel moves.
    panel->runAction(PaidButton::entrance(ease(engine::MoveTo::create(kPopSeconds, target))));
    // Move and scale run side by side for the same 0.2 s. The ending is chained to the scale
    // alone, so it runs once, when the panel has its final size.
    engine::FiniteTimeAction* grow = ease(engine::ScaleTo::create(kPopSeconds, scale));
    panel->runAction(PaidButton::entrance(done != nullptr ? engine::Sequence::create(grow, done, nullptr) : grow));
}

engine::Label* GameTools::createLabel(const std::string& text, float fontSize, const engine::Color3B& colour)
{
    engine::Label* label = engine::Label::createWithSystemFont(text, "WenQuanYi Micro Hei", fontSize);
    // Callers have to expect null here.
    if (label == nullptr) {
        engine::log("GameTools: no label for the text '%s'", text.c_str());
        return nullptr;
    }
    label->setTextColor(engine::Color4B(colour.r, colour.g, colour.b, 255));
    return label;
}

std::string GameTools::word(const char* key)
{
    // A missing text gives an empty string, so the result can be used without a null test.
    const engine::__String* text = SXmlManage::getInstance()->getString("xml/words.xml", key, "name");
    return text != nullptr ? text->getString() : std::string();
}

std::string GameTools::fillIn(const std::string& text, const std::string& value)
{
    // Replaces the first '%' and the one character after it, whatever that is: "%d days" with "3"
    // gives "3 days". With no '%', or with one at the very end, the value is appended. Calls can
    // be chained to fill several places in turn, as long as an inserted value holds no '%' itself.
    const size_t at = text.find('%');
    if (at == std::string::npos || at + 1 >= text.size()) {
        return text + value;
    }
    return text.substr(0, at) + value + text.substr(at + 2);
}

void GameTools::fitOnBar(engine::Node* label)
{
    if (label == nullptr || label->getParent() == nullptr) {
        return;
    }
    const float room = label->getParent()->getContentSize().width - kBarEnds;
    const float wide = label->getContentSize().width;
    // With room for 150 a label 200 wide is scaled to 0.75. One that fits gets 1.0, which also
    // undoes an earlier shrink after its text got shorter. A bar with no room left gives 1.0 too,
    // since the division would yield a zero or negative scale.
    label->setScale(wide > room && room > 0.0f ? room / wide : 1.0f);
}
