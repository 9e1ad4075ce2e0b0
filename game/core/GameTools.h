#pragma once

#include <ctime>
#include <string>

#include "engine/core/Color3B.h"
#include "engine/core/Vec2.h"

namespace engine {
class CallFunc;
class Label;
class Node;
} // namespace engine

class PromptBubble;

// Static helpers every screen shares. Texts returned as const char* belong to
// autoreleased strings: valid until the end of the frame, so a caller that keeps one
// copies it.
class GameTools {
public:
    GameTools() = delete;

    // The game clock (the player state's server time) broken down in local time.
    static std::tm getLocalTime();
    // 0 to 365, of the game clock.
    static int getDayOfYear();

    // Writes the integer to the settings store and flushes it.
    static void setIntForKey(const char* key, int value);
    static int getIntForKey(const char* key, int defaultValue);

    // "mm:ss" below an hour, "h:mm:ss" from an hour; negative counts show as zero.
    static const char* getTimeString(int seconds);
    static const char* getTimeString(int seconds, const std::string& separator);
    // From a day: days, the word for day from "xml/words.xml", then "h:mm:ss".
    static const char* getDayTimeString(int seconds);

    // A centred line of text in the game's own face (Chinese included); null (logged)
    // when it cannot be made.
    static engine::Label* createLabel(const std::string& text, float fontSize, const engine::Color3B& colour);

    // The full-window blocker (tag and z order 2111) that swallows every touch while it
    // is on parent; a second add is ignored. remove takes it off.
    static void setZheZhao(engine::Node* parent, bool remove);
    static constexpr int kZheZhaoTag = 2111;
    // Touches that reach node (after its children, which come first) go no further while
    // it is visible: a modal screen's backdrop.
    static void swallowTouches(engine::Node* node);

    // The prompt bubble on parent at position with piece of the comma-separated text, for
    // seconds (0: until its parent removes it); the bubble. Nothing is shown (null)
    // without a parent or when the text has no such piece (logged).
    static PromptBubble* prompt(engine::Node* parent, const engine::Vec2& position, float seconds, const char* text, int piece);

    // The saved pop-in position: where the next pop-in starts and a pop-out ends.
    static void savePosition(engine::Node* from);
    static void setPopPosition(const engine::Vec2& position) { popPosition = position; }
    static const engine::Vec2& getPopPosition() { return popPosition; }
    // Pop-in (in): from the saved position at scale 0.1 to the panel's own place at
    // scale 1.0; pop-out: back to the saved position at 0.1. Both take 0.2 s and run
    // done, when given, at the end.
    static void popAction(engine::CallFunc* done, engine::Node* panel, bool in);

    // The "name" text of that row of "xml/words.xml" ("" when it has none).
    static std::string word(const char* key);
    // The text with its first conversion ("%d" or "%s") replaced by value; the text is
    // data, never used as a format.
    static std::string fillIn(const std::string& text, const std::string& value);
    // Scales a label down (never up) so it fits its parent bar between the bar's round
    // ends: a long name stays on its bar instead of running over what lies beside it.
    static void fitOnBar(engine::Node* label);
    static constexpr float kBarEnds = 14.0f;

private:
    static engine::Vec2 popPosition;
};
