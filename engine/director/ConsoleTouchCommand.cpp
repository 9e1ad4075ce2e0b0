/*
 * Turns "tap" and "swipe" texts into simulated touches on the GL view. commandTouch splits the
 * text, checks the word count and every coordinate, then picks an id and posts the touches;
 * nothing is posted unless all of the input is valid. The touches of one gesture share that id,
 * which is also stored in the console. A swipe is posted as begin, moves and end in separate
 * functions, so it relies on the scheduler running them in the order they were posted.
 */
#include "engine/director/ConsoleTouchCommand.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/NumberUtils.h"
#include "engine/core/Vec2.h"
#include "engine/director/Console.h"
#include "engine/director/Director.h"
#include "engine/platform/GLView.h"

namespace engine {

namespace {

constexpr char kTouchHelp[] = "available touch directives:\n"
                              "\ttap x y: simulate touch tap at (x,y)\n"
                              "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n";
// Both counts include the directive word: "tap" and two numbers, "swipe" and four.
constexpr size_t kTapWords = 3;
constexpr size_t kSwipeWords = 5;

using TouchEntry = void (GLViewProtocol::*)(int, const intptr_t[], const float[], const float[]);

// A fresh id for each simulated gesture. The C library's generator is left alone:
// the game's draws depend on its sequence.
intptr_t nextTouchId()
{
    std::random_device device;
    // The mask clears the top bit of a 32-bit value, so the id is not negative even where intptr_t
    // has 32 bits.
    return static_cast<intptr_t>(device() & 0x7fffffffu);
}

// Main thread: one touch through the GL view's entry.
void feedTouch(TouchEntry entry, intptr_t id, float x, float y)
{
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr) {
        log("Console: a simulated touch at (%.1f, %.1f) is dropped: the Director has no GL view",
            static_cast<double>(x), static_cast<double>(y));
        return;
    }
    (view->*entry)(1, &id, &x, &y);
}

void postTouch(TouchEntry entry, intptr_t id, Vec2 point)
{
    Console::postToMainThread([entry, id, point] { feedTouch(entry, id, point.x, point.y); });
}

float direction(float from, float to)
{
    // Equal coordinates give 0, which keeps a straight horizontal or vertical swipe on its line.
    return from < to ? 1.0f : (from > to ? -1.0f : 0.0f);
}

// The points between the ends: one unit apart along the longer axis, on the straight
// line between the ends, the last one less than a unit before the end.
std::vector<Vec2> swipeMoves(Vec2 from, Vec2 to)
{
    const float dx = std::fabs(from.x - to.x);
    const float dy = std::fabs(from.y - to.y);
    const bool alongX = dx > dy;
    const float length = alongX ? dx : dy;
    // The shorter side divided by the longer, so from 0 to 1. The guard avoids dividing by zero
    // when both ends are the same point, which yields no moves.
    const float slope = length > 0.0f ? (alongX ? dy : dx) / length : 0.0f;
    const float stepX = direction(from.x, to.x) * (alongX ? 1.0f : slope);
    const float stepY = direction(from.y, to.y) * (alongX ? slope : 1.0f);
    std::vector<Vec2> moves;
    int step = 1;
    // From (0,0) to (4,2) the length is 4 and the slope 0.5: the loop runs for 4, 3 and 2 left and
    // gives (1,0.5), (2,1) and (3,1.5). It stops at 1 left because the end point is posted
    // separately. Each point is computed from the start, so rounding does not add up.
    for (float remaining = length; remaining > 1.0f; remaining -= 1.0f, ++step) {
        moves.emplace_back(from.x + stepX * static_cast<float>(step), from.y + stepY * static_cast<float>(step));
    }
    return moves;
}

// The numbers after the first word, when there are exactly the words wanted and each is
// a coordinate the view can take.
bool readCoordinates(const std::vector<std::string>& words, size_t wanted, std::vector<float>& numbers)
{
    if (words.size() != wanted) {
        return false;
    }
    for (size_t i = 1; i < words.size(); ++i) {
        if (!ConsoleTouchCommand::isFloatText(words[i])) {
            return false;
        }
        const double value = utils::atof(words[i].c_str());
        // Written as a negated comparison so that a NaN, which compares false with everything, is
        // refused too.
        if (!(std::fabs(value) <= ConsoleTouchCommand::kMaxCoordinate)) {
            return false;
        }
        numbers.push_back(static_cast<float>(value));
    }
    return true;
}

} // namespace

void ConsoleTouchCommand::addTo(Console& console)
{
    console.addCommand(
        {"touch", "simulate touch event via console, type -h or [touch help] to list supported directives",
            [&console](int socket, const std::string& arguments) { commandTouch(console, socket, arguments); }});
}

void ConsoleTouchCommand::commandTouch(Console& console, int socket, const std::string& arguments)
{
    if (arguments == "help" || arguments == "-h") {
        Console::sendFormatted(socket, "%s", kTouchHelp);
        return;
    }
    const std::vector<std::string> words = splitArguments(arguments);
    // The empty check must come first, since words[0] does not exist for empty arguments.
    if (words.empty() || (words[0] != "tap" && words[0] != "swipe")) {
        log("Console: unknown touch directive '%s'", arguments.c_str());
        return;
    }
    const bool tap = words[0] == "tap";
    std::vector<float> numbers;
    if (!readCoordinates(words, tap ? kTapWords : kSwipeWords, numbers)) {
        log("Console: touch '%s' refused: %s numbers within +-%.0f expected", arguments.c_str(), tap ? "two" : "four",
            static_cast<double>(kMaxCoordinate));
        Console::sendFormatted(socket, "%s", "touch: invalid arguments.\n");
        return;
    }
    // Each posted function keeps the id of its own gesture, so gestures sent before the
    // next step stay apart.
    const intptr_t id = nextTouchId();
    console.setTouchId(id);
    // Indexing relies on readCoordinates: success means exactly two numbers for a tap and four for
    // a swipe, so numbers[2] and numbers[3] exist only past the tap branch.
    const Vec2 from(numbers[0], numbers[1]);
    if (tap) {
        // Begin and end share one posted function, so no other posted work can come between them.
        Console::postToMainThread([id, from] {
            feedTouch(&GLViewProtocol::handleTouchesBegin, id, from.x, from.y);
            feedTouch(&GLViewProtocol::handleTouchesEnd, id, from.x, from.y);
        });
        return;
    }
    const Vec2 to(numbers[2], numbers[3]);
    postTouch(&GLViewProtocol::handleTouchesBegin, id, from);
    for (const Vec2& point : swipeMoves(from, to)) {
        postTouch(&GLViewProtocol::handleTouchesMove, id, point);
    }
    postTouch(&GLViewProtocol::handleTouchesEnd, id, to);
}

// Splits at every single space and keeps empty words: "tap  1 2" with two spaces gives four words,
// which readCoordinates then refuses by count.
std::vector<std::string> ConsoleTouchCommand::splitArguments(const std::string& text)
{
    std::vector<std::string> words;
    if (text.empty()) {
        return words;
    }
    size_t start = 0;
    for (size_t space = text.find(' '); space != std::string::npos; space = text.find(' ', start)) {
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    words.push_back(text.substr(start));
    return words;
}

bool ConsoleTouchCommand::isFloatText(const std::string& text)
{
    // strtof skips leading white space, so it has to be ruled out beforehand.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // The whole text must have been used, which refuses "12px"; the finite check refuses "inf",
    // "nan" and numbers too large for a float.
    return end == text.c_str() + text.size() && std::isfinite(value);
}

} // namespace engine
