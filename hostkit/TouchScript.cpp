#include "hostkit/TouchScript.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "hostkit/TouchHandler.h"

namespace hostkit {

namespace {

bool phaseFromWord(const std::string& word, TouchScript::Phase& phase)
{
    if (word == "down") {
        phase = TouchScript::Phase::DOWN;
    } else if (word == "move") {
        phase = TouchScript::Phase::MOVE;
    } else if (word == "up") {
        phase = TouchScript::Phase::UP;
    } else if (word == "cancel") {
        phase = TouchScript::Phase::CANCEL;
    } else {
        return false;
    }
    return true;
}

} // namespace

bool TouchScript::load(const std::string& path, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = "cannot read the touch script " + path;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    return parse(text.str(), path, error);
}

bool TouchScript::parse(const std::string& text, const std::string& name, std::string& error)
{
    std::vector<Event> events;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string word;
        Event event;
        if (!(fields >> event.frame)) {
            if (fields.eof() && line.find_first_not_of(" \t\r") == std::string::npos) {
                continue; // blank or comment
            }
            error = name + ":" + std::to_string(number) + ": expected a frame number";
            return false;
        }
        std::string rest;
        if (!(fields >> word >> event.x >> event.y) || (fields >> rest) || !phaseFromWord(word, event.phase)
            || event.frame < 0 || !std::isfinite(event.x) || !std::isfinite(event.y)) {
            error = name + ":" + std::to_string(number) + ": expected '<frame> <down|move|up|cancel> <x> <y>'";
            return false;
        }
        if (!events.empty() && event.frame < events.back().frame) {
            error = name + ":" + std::to_string(number) + ": frames must not go back";
            return false;
        }
        events.push_back(event);
    }
    _events = std::move(events);
    _next = 0;
    return true;
}

void TouchScript::deliverDue(int frame, TouchHandler& handler)
{
    while (_next < _events.size() && _events[_next].frame <= frame) {
        const Event& event = _events[_next++];
        const std::vector<PlatformTouch> touches{PlatformTouch{0, event.x, event.y}};
        switch (event.phase) {
        case Phase::DOWN:
            handler.touchesBegan(touches);
            break;
        case Phase::MOVE:
            handler.touchesMoved(touches);
            break;
        case Phase::UP:
            handler.touchesEnded(touches);
            break;
        case Phase::CANCEL:
            handler.touchesCancelled(touches);
            break;
        }
    }
}

} // namespace hostkit
