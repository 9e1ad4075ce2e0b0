/*
 * Builds the message bubble, runs its life and moves it out of the way of other boxes. show()
 * picks one piece of the text, creates the bubble, adds it to the parent and only then starts its
 * actions. init() works from the inside out: the label is wrapped and measured, the frame is sized
 * from it, and the label goes into the room the padding leaves. keepClearOf() comes after show(),
 * because worldBox() converts through the parent; both use the full content size, so they work
 * while the bubble is still growing.
 */
#include "game/core/PromptBubble.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/__Array.h"
#include "engine/core/__String.h"
#include "engine/director/Director.h"
#include "engine/scene/DelayTime.h"
#include "engine/scene/RemoveSelf.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "engine/widgets/Scale9Sprite.h"
#include "game/base/TextPieces.h"
#include "game/core/GameTools.h"
#include "game/core/Sound.h"

namespace {

const float kSmallScale = 0.1f;
const float kGrowSeconds = 0.1f;
const engine::Color3B kTextColour(127, 42, 0);

// The frame's rounded ends (its shadow's margin and corner radius) keep their size as
// it stretches; only the straight middle grows.
const engine::Rect kCapInsets(50.0f, 47.0f, 76.0f, 12.0f);

// The shared area of two rectangles, zero when they are apart or only touch. Both sides must be
// tested: with w = -10 and h = -5 the bare product would be a false 50.
float overlapArea(const engine::Rect& a, const engine::Rect& b)
{
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

engine::extension::Scale9Sprite* frameSprite(const engine::Size& size)
{
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // The sheet is loaded only when the frame is not in the cache yet, so later bubbles skip the
    // file.
    if (frames->getSpriteFrameByName(PromptBubble::kFrameName) == nullptr) {
        frames->addSpriteFramesWithFile(PromptBubble::kSheet);
    }
    engine::extension::Scale9Sprite* frame = engine::extension::Scale9Sprite::create();
    if (frame == nullptr || !frame->initWithSpriteFrameName(PromptBubble::kFrameName, kCapInsets)) {
        return nullptr;
    }
    frame->setPreferredSize(size);
    return frame;
}

// The text wrapped at the bubble's line width, its font smaller when the lines would
// not fit in the window's height.
engine::Label* textLabel(const std::string& text)
{
    engine::Label* label = GameTools::createLabel(text, static_cast<float>(PromptBubble::kFontSize), kTextColour);
    if (label == nullptr) {
        return nullptr;
    }
    label->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    // A line too long even to be measured measures nothing: it wraps as well.
    const float line = label->getContentSize().width;
    if (line > PromptBubble::kLineWidth || (line <= 0.0f && !text.empty())) {
        // Height 0 leaves the height free, so the label grows downwards by as many lines as the
        // wrapping needs.
        label->setDimensions(static_cast<unsigned int>(PromptBubble::kLineWidth), 0);
    }
    const float window = engine::Director::getInstance()->getWinSize().height;
    const float tallest =
        window - 2.0f * PromptBubble::kWindowMargin - PromptBubble::kPaddingTop - PromptBubble::kPaddingBottom;
    int fontSize = PromptBubble::kFontSize;
    // Each round takes a tenth off in whole numbers: 25, 22, 19, 17, 15, 13, then 12, where the
    // max stops it. At 12 the loop ends even if the text is still too tall.
    while (label->getContentSize().height > tallest && fontSize > PromptBubble::kSmallestFontSize) {
        fontSize = std::max(PromptBubble::kSmallestFontSize, fontSize * 9 / 10);
        label->setSystemFontSize(static_cast<float>(fontSize));
    }
    return label;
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
    // Checked before the lookup, so a negative index or one past the last piece never reaches
    // getObjectAtIndex.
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
    engine::Label* label = textLabel(text);
    const engine::Size textSize = label != nullptr ? label->getContentSize() : engine::Size::ZERO;
    // The text plus its padding, but at least kSmallest: a text of 100 by 30 asks for 156 by 78
    // and gets 176 by 112, while one of 400 by 90 gets 456 by 138.
    const engine::Size size(std::max(kSmallest.width, textSize.width + 2.0f * kPaddingSide),
        std::max(kSmallest.height, textSize.height + kPaddingTop + kPaddingBottom));
    setContentSize(size);
    if (engine::extension::Scale9Sprite* frame = frameSprite(size)) {
        frame->setAnchorPoint(engine::Vec2::ZERO);
        frame->setPosition(engine::Vec2::ZERO);
        addChild(frame);
    } else {
        engine::log("prompt bubble without its frame %s", kFrameName);
    }
    if (label != nullptr) {
        // Centred between the paddings, not in the whole frame: at height 112 the middle is 27 +
        // 64 / 2 = 59, three above the frame's own middle, as the bottom padding is the larger
        // one.
        label->setPosition(
            engine::Vec2(size.width / 2.0f, kPaddingBottom + (size.height - kPaddingTop - kPaddingBottom) / 2.0f));
        addChild(label);
    }
    return true;
}

// The box is built around the centre, which the anchor set in init() makes the node's position.
// The node's own scale is left out on purpose of the result: right after show() it is still 0.1.
engine::Rect PromptBubble::worldBox() const
{
    const engine::Node* parent = getParent();
    const engine::Vec2 centre = parent != nullptr ? parent->convertToWorldSpace(getPosition()) : getPosition();
    const engine::Size size = getContentSize();
    return engine::Rect(centre.x - size.width / 2.0f, centre.y - size.height / 2.0f, size.width, size.height);
}

void PromptBubble::keepClearOf(const std::vector<engine::Rect>& boxes)
{
    const engine::Rect box = worldBox();
    // Boxes that overlap each other count twice where they do; the sum serves to compare heights,
    // not as an exact area.
    const auto covered = [&boxes](const engine::Rect& at) {
        float area = 0.0f;
        for (const engine::Rect& other : boxes) {
            area += overlapArea(at, other);
        }
        return area;
    };
    if (covered(box) <= 0.0f) {
        return;
    }
    const float half = box.size.height / 2.0f;
    const float window = engine::Director::getInstance()->getWinSize().height;
    // Heights worth trying, as centres: against the window's top and bottom margins, then just
    // above and just below each box. Only y changes; x stays as it is.
    std::vector<float> heights = {window - kWindowMargin - half, kWindowMargin + half};
    for (const engine::Rect& other : boxes) {
        heights.push_back(other.getMaxY() + kClearance + half);
        heights.push_back(other.getMinY() - kClearance - half);
    }
    const float home = box.origin.y + half;
    float best = home;
    float bestCover = covered(box);
    for (const float y : heights) {
        // A place beside a box may lie partly outside the window and is passed over; touching the
        // edge is still allowed.
        if (y - half < 0.0f || y + half > window) {
            continue;
        }
        engine::Rect moved = box;
        moved.origin.y = y - half;
        const float cover = covered(moved);
        // Less cover wins first; at equal cover the height nearer to home wins. Starting from
        // home's own cover, a move that gains nothing is never taken.
        if (cover < bestCover || (cover == bestCover && std::fabs(y - home) < std::fabs(best - home))) {
            best = y;
            bestCover = cover;
        }
    }
    if (best == home) {
        return;
    }
    const engine::Vec2 world(box.origin.x + box.size.width / 2.0f, best);
    // The inverse of the conversion in worldBox(), so the bubble lands at the chosen window height
    // whatever the parent's place.
    setPosition(getParent() != nullptr ? getParent()->convertToNodeSpace(world) : world);
}

void PromptBubble::run(float seconds)
{
    setScale(kSmallScale);
    runAction(engine::ScaleTo::create(kGrowSeconds, 1.0f));
    // Runs alongside the growth, so the delay counts from the bubble's appearance: with 2 seconds
    // it starts to shrink at 2.0 s and is removed at about 2.1 s.
    if (seconds != 0.0f) {
        runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
            engine::ScaleTo::create(kGrowSeconds, kSmallScale), engine::RemoveSelf::create()));
    }
}
