#pragma once

#include <string>

#include "engine/scene/Node.h"

// The floating message bubble: one piece of a comma-separated text in a rounded frame
// ("shishen/shishen010.png") that grows from scale 0.1 to 1.0 in 0.1 s and, after its
// time, shrinks back in 0.1 s and removes itself (with time 0 it stays until its parent
// removes it). It plays "qipao" as it appears.
class PromptBubble : public engine::Node {
public:
    static constexpr int kTag = 11;
    static constexpr int kZOrder = 110;
    static constexpr const char* kFrameName = "shishen/shishen010.png";
    static constexpr const char* kSheet = "shishen/shishen.plist";

    // Shows the bubble on parent at position; null (logged) when the text has no such
    // piece or there is no parent.
    static PromptBubble* show(engine::Node* parent, const engine::Vec2& position, float seconds, const char* text,
        int piece);

    bool init(const std::string& text);

private:
    void run(float seconds);
};
