#pragma once

#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/scene/Node.h"

// The floating message bubble: one piece of a comma-separated text in a rounded frame
// ("shishen/shishen010.png") that grows from scale 0.1 to 1.0 in 0.1 s and, after its
// time, shrinks back in 0.1 s and removes itself (with time 0 it stays until its parent
// removes it). It plays "qipao" as it appears.
//
// The text is shown whole: wrapped at kLineWidth, centred, its font made smaller only
// when its lines would reach beyond the window's height; the frame stretches around it
// with its padding, never smaller than the frame's own size.
class PromptBubble : public engine::Node {
public:
    static constexpr int kTag = 11;
    static constexpr int kZOrder = 110;
    static constexpr const char* kFrameName = "shishen/shishen010.png";
    static constexpr const char* kSheet = "shishen/shishen.plist";
    static constexpr int kFontSize = 25;
    static constexpr int kSmallestFontSize = 12;
    static constexpr float kLineWidth = 400.0f;
    // Between the text and the frame's edges; the frame's shadow lies below it.
    static constexpr float kPaddingSide = 28.0f;
    static constexpr float kPaddingTop = 21.0f;
    static constexpr float kPaddingBottom = 27.0f;
    // The bubble's lines stay this far inside the window's height.
    static constexpr float kWindowMargin = 20.0f;
    // The frame's own size.
    static inline const engine::Size kSmallest{176.0f, 112.0f};
    // Between the bubble and a box it keeps clear of.
    static constexpr float kClearance = 8.0f;

    // Shows the bubble on parent at position; null (logged) when the text has no such
    // piece or there is no parent.
    static PromptBubble* show(engine::Node* parent, const engine::Vec2& position, float seconds, const char* text,
        int piece);

    bool init(const std::string& text);

    // Where the bubble, grown, lies in the window.
    engine::Rect worldBox() const;
    // When the grown bubble would cover one of the boxes (world rectangles, a guide's
    // speech bubble), it moves up or down to the nearest height inside the window where
    // it covers none; where every height covers one, to the one covering least.
    void keepClearOf(const std::vector<engine::Rect>& boxes);

private:
    void run(float seconds);
};
