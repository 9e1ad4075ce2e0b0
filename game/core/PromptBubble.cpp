#include "game/core/PromptBubble.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/__Array.h"
#include "engine/core/__String.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "game/core/GameTools.h"
#include "game/core/Sound.h"
#include "game/base/TextPieces.h"

namespace {

const float kSmallScale = 0.1f;
const float kGrowSeconds = 0.1f;
const engine::Color3B kTextColour(127, 42, 0);
const int kFontSize = 25;

engine::Sprite* frameSprite()
{
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    if (frames->getSpriteFrameByName(PromptBubble::kFrameName) == nullptr) {
        frames->addSpriteFramesWithFile(PromptBubble::kSheet);
    }
    return frames->getSpriteFrameByName(PromptBubble::kFrameName) != nullptr
        ? engine::Sprite::createWithSpriteFrameName(PromptBubble::kFrameName)
        : nullptr;
}

} // namespace

PromptBubble* PromptBubble::show(engine::Node* parent, const engine::Vec2& position, float seconds, const char* text,
    int piece)
{
    if (parent == nullptr) {
        engine::log("prompt not shown: no parent");
        return nullptr;
    }
    engine::__Array* pieces = TextPieces::split(text, ',');
    if (pieces == nullptr || piece < 0 || static_cast<int64_t>(piece) >= pieces->count()) {
        engine::log("prompt not shown: the text has no piece %d", piece);
        return nullptr;
    }
    const auto* chosen = static_cast<const engine::__String*>(pieces->getObjectAtIndex(piece));
    PromptBubble* bubble = engine::createAutoreleased<PromptBubble>(chosen->getString());
    if (bubble == nullptr) {
        return nullptr;
    }
    playSound("qipao", false);
    bubble->setPosition(position);
    parent->addChild(bubble, kZOrder, kTag);
    bubble->run(seconds);
    return bubble;
}

bool PromptBubble::init(const std::string& text)
{
    if (!engine::Node::init()) {
        return false;
    }
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setContentSize(engine::Size(176.0f, 112.0f));
    if (engine::Sprite* frame = frameSprite()) {
        setContentSize(frame->getContentSize());
        frame->setAnchorPoint(engine::Vec2::ZERO);
        addChild(frame);
    } else {
        engine::log("prompt bubble without its frame %s", kFrameName);
    }
    if (engine::Label* label = GameTools::createLabel(text, kFontSize, kTextColour)) {
        label->setPosition(engine::Vec2(getContentSize().width / 2.0f, getContentSize().height / 2.0f));
        addChild(label);
    }
    return true;
}

void PromptBubble::run(float seconds)
{
    setScale(kSmallScale);
    runAction(engine::ScaleTo::create(kGrowSeconds, 1.0f));
    if (seconds != 0.0f) {
        runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
            engine::ScaleTo::create(kGrowSeconds, kSmallScale), engine::RemoveSelf::create()));
    }
}
