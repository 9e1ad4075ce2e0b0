#include "hostkit/TouchScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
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

bool readScriptFile(int fd, const std::string& path, std::string& text, std::string& error)
{
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "the touch script " + path + " is not a regular file";
        return false;
    }
    if (info.st_size > TouchScript::kMaxFileSize) {
        error = "the touch script " + path + " is too large (" + std::to_string(info.st_size) + " bytes, at most "
            + std::to_string(TouchScript::kMaxFileSize) + ")";
        return false;
    }
    text.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, &text[done], text.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = "cannot read the touch script " + path + ": " + std::strerror(errno);
            return false;
        }
        if (got == 0) {
            break; // shrank while being read: parse what is there
        }
        done += static_cast<size_t>(got);
    }
    text.resize(done);
    return true;
}

} // namespace

bool TouchScript::load(const std::string& path, std::string& error)
{
    // Non-blocking, so that opening a FIFO cannot hang; only regular files are read.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot read the touch script " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    const bool ok = readScriptFile(fd, path, text, error);
    close(fd);
    return ok && parse(text, path, error);
}

bool TouchScript::parse(const std::string& text, const std::string& name, std::string& error)
{
    std::vector<Event> events;
    // Editors on some systems start UTF-8 files with a byte-order mark.
    static const std::string kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream lines(text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0
            ? text.substr(kByteOrderMark.size())
            : text);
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
