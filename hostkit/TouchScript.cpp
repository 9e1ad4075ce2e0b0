/*
 * Turns a text script of timed touches into a flat list of events sorted by frame, then plays that
 * list back as the host counts its frames. Loading checks and reads the file, parses it line by
 * line and replaces the current script only once the whole text has been accepted. The host then
 * calls deliverDue with a frame number that does not go back; it sends the due events to the touch
 * handler or to the callbacks in Placement. A cursor marks the next event. An await stops the
 * cursor until its condition holds, and the frames it cost are added to a shift that delays the
 * events after it.
 */
#include "hostkit/TouchScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

#include "hostkit/HostLog.h"
#include "hostkit/TouchHandler.h"

namespace hostkit {

namespace {

// Knows only the four raw touch words; for another word it returns false and leaves phase unset,
// which lets parseLine go on to the other commands.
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

// Reads from a descriptor that the caller opened and still has to close, on success and on failure
// alike.
bool readScriptFile(int fd, const std::string& path, std::string& text, std::string& error)
{
    struct stat info {};
    // Asking the open descriptor rather than the path means the check is about the very file that
    // is read below.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "the touch script " + path + " is not a regular file";
        return false;
    }
    // Checked before the buffer is sized, so a huge file costs no memory.
    if (info.st_size > TouchScript::kMaxFileSize) {
        error = "the touch script " + path + " is too large (" + std::to_string(info.st_size) + " bytes, at most "
            + std::to_string(TouchScript::kMaxFileSize) + ")";
        return false;
    }
    // The size seen here is also the most that is read: bytes appended to the file afterwards are
    // left out.
    text.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, &text[done], text.size() - done);
        // A signal that interrupts the read is no failure; the same range is asked for again.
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

// The default clock is the steady one, so changing the machine's date or time neither shortens nor
// lengthens an await.
TouchScript::TouchScript()
    : _clock([] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    })
{
}

void TouchScript::setClock(SecondsClock clock)
{
    _clock = std::move(clock);
}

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
    // Closed before the result is looked at, so the descriptor is released on both paths. The &&
    // then keeps parse from running on a text that was not read fully checked.
    close(fd);
    return ok && parse(text, path, error);
}

namespace {

// Shown for a line whose frame number was read but whose remainder was refused, whichever part was
// at fault.
const char* const kLineForms = "expected '<frame> <down|move|up|cancel> <x> <y>', '<frame> tap <x> <y>', "
                               "'<frame> tap @<name>', '<frame> drag <x1> <y1> <x2> <y2> [<frames>]', "
                               "'<frame> probe @<name>', '<frame> await <@name|net> [<seconds>]', "
                               "'<frame> type <text>', '<frame> key <enter|backspace>', '<frame> layout', "
                               "'<frame> shot <file>' or '<frame> end'";

bool finite(float value)
{
    return std::isfinite(value);
}

// The events of one line after its frame number; false for a malformed line.
bool parseLine(std::istringstream& fields, int frame, std::vector<TouchScript::Event>& events)
{
    using Event = TouchScript::Event;
    std::string word;
    std::string rest;
    if (!(fields >> word)) {
        return false;
    }
    // Left unset here because it is read only after phaseFromWord has returned true.
    TouchScript::Phase phase;
    if (phaseFromWord(word, phase)) {
        Event event;
        event.frame = frame;
        event.phase = phase;
        // Reading into rest has to fail: one more word after the two numbers makes the line
        // malformed. The event keeps its default space, window pixels.
        if (!(fields >> event.x >> event.y) || (fields >> rest) || !finite(event.x) || !finite(event.y)) {
            return false;
        }
        events.push_back(event);
        return true;
    }
    if (word == "tap") {
        Event down;
        down.frame = frame;
        std::string target;
        if (!(fields >> target)) {
            return false;
        }
        // A successful extraction yields at least one character, so target[0] exists.
        if (target[0] == '@') {
            down.space = TouchScript::Space::NODE;
            down.node = target.substr(1);
            if (down.node.empty() || (fields >> rest)) {
                return false;
            }
        } else {
            // The first word was taken as text to look for '@', so x is parsed out of it here.
            // Something left over in that word, as in "12abc", refuses the line, while y comes
            // from the line itself.
            std::istringstream first(target);
            down.space = TouchScript::Space::DESIGN;
            if (!(first >> down.x) || (first >> rest) || !(fields >> down.y) || (fields >> rest) || !finite(down.x)
                || !finite(down.y)) {
                return false;
            }
        }
        // The up event needs frame + 1, which would overflow at the largest int.
        if (frame == std::numeric_limits<int>::max()) {
            return false;
        }
        // Copying the down event keeps its space, name and coordinates, so both halves of the tap
        // are placed the same way.
        Event up = down;
        up.frame = frame + 1;
        up.phase = TouchScript::Phase::UP;
        events.push_back(down);
        events.push_back(up);
        return true;
    }
    if (word == "type" || word == "key") {
        Event typed;
        typed.frame = frame;
        typed.phase = TouchScript::Phase::TEXT;
        // Takes the rest of the line, so the text may hold blanks between words. Leading blanks
        // are skipped first.
        std::getline(fields >> std::ws, typed.text);
        // Trims blanks at the end and the '\r' of files with Windows line ends. For a text of
        // blanks only, find_last_not_of gives npos, npos + 1 wraps to 0 and the text becomes
        // empty, which is refused below.
        typed.text = typed.text.substr(0, typed.text.find_last_not_of(" \t\r") + 1);
        if (word == "key") {
            if (typed.text != "enter" && typed.text != "backspace") {
                return false;
            }
            // Keys travel as one-character texts, so delivery needs no case of their own beside
            // typed text.
            typed.text = typed.text == "enter" ? "\n" : "\b";
        }
        // The comma expression adds the event and yields true; with an empty text the && stops
        // before it and the line is refused. The commands below use the same form.
        return !typed.text.empty() && (events.push_back(typed), true);
    }
    if (word == "layout" || word == "end") {
        Event report;
        report.frame = frame;
        report.phase = word == "end" ? TouchScript::Phase::END : TouchScript::Phase::LAYOUT;
        return !(fields >> rest) && (events.push_back(report), true);
    }
    if (word == "shot") {
        Event shot;
        shot.frame = frame;
        shot.phase = TouchScript::Phase::SHOT;
        std::getline(fields >> std::ws, shot.text);
        shot.text = shot.text.substr(0, shot.text.find_last_not_of(" \t\r") + 1);
        return !shot.text.empty() && (events.push_back(shot), true);
    }
    if (word == "probe") {
        Event probe;
        probe.frame = frame;
        probe.phase = TouchScript::Phase::PROBE;
        probe.space = TouchScript::Space::NODE;
        std::string target;
        if (!(fields >> target) || target[0] != '@' || (fields >> rest)) {
            return false;
        }
        probe.node = target.substr(1);
        return !probe.node.empty() && (events.push_back(probe), true);
    }
    if (word == "await") {
        Event wait;
        wait.frame = frame;
        wait.phase = TouchScript::Phase::AWAIT;
        wait.space = TouchScript::Space::NODE;
        wait.limit = TouchScript::kDefaultAwaitSeconds;
        std::string target;
        if (!(fields >> target) || (target[0] != '@' && target != "net")) {
            return false;
        }
        wait.network = target == "net";
        wait.node = wait.network ? std::string() : target.substr(1);
        // The limit is optional: when no word follows, the first extraction fails and the default
        // stays. A word that does not start with a number, or a further word after it, refuses the
        // line.
        if ((fields >> rest) && (!(std::istringstream(rest) >> wait.limit) || (fields >> rest))) {
            return false;
        }
        // A lone "@" leaves both the name empty and network false, so it is refused here, as is a
        // limit outside 1 to kMaxAwaitSeconds.
        if ((wait.node.empty() && !wait.network) || wait.limit < 1 || wait.limit > TouchScript::kMaxAwaitSeconds) {
            return false;
        }
        events.push_back(wait);
        return true;
    }
    if (word == "drag") {
        float x1 = 0.0f;
        float y1 = 0.0f;
        float x2 = 0.0f;
        float y2 = 0.0f;
        int steps = TouchScript::kDefaultDragFrames;
        if (!(fields >> x1 >> y1 >> x2 >> y2) || !finite(x1) || !finite(y1) || !finite(x2) || !finite(y2)) {
            return false;
        }
        if ((fields >> rest) && (!(std::istringstream(rest) >> steps) || (fields >> rest))) {
            return false;
        }
        // At least one step keeps the division below away from zero, and the last test keeps frame
        // + steps within int.
        if (steps < 1 || steps > TouchScript::kMaxDragFrames || frame > std::numeric_limits<int>::max() - steps) {
            return false;
        }
        // Runs steps + 1 times, both ends included. "10 drag 0 0 100 0 4" gives a down at frame 10
        // with x 0, then moves at frames 11 to 14 with x 25, 50, 75 and 100.
        for (int i = 0; i <= steps; ++i) {
            Event event;
            event.frame = frame + i;
            event.space = TouchScript::Space::DESIGN;
            event.phase = i == 0 ? TouchScript::Phase::DOWN : TouchScript::Phase::MOVE;
            event.x = x1 + (x2 - x1) * static_cast<float>(i) / static_cast<float>(steps);
            event.y = y1 + (y2 - y1) * static_cast<float>(i) / static_cast<float>(steps);
            events.push_back(event);
        }
        // Copies the last move, so the touch lifts in the same frame and at the same point; the
        // stable sort in parse keeps it behind that move.
        Event up = events.back();
        up.phase = TouchScript::Phase::UP;
        events.push_back(up);
        return true;
    }
    return false;
}

} // namespace

// Collects into a local list and touches the members only at the end, so a malformed text leaves
// the script loaded before, and its progress, as they were.
bool TouchScript::parse(const std::string& text, const std::string& name, std::string& error)
{
    std::vector<Event> events;
    // Editors on some systems start UTF-8 files with a byte-order mark.
    static const std::string kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream lines(
        text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? text.substr(kByteOrderMark.size()) : text);
    std::string line;
    int lastFrame = 0;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Cuts from the first '#' on, also within typed text or a shot's path, which therefore
        // cannot contain one. Without a '#', find gives npos and the line stays whole.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        int frame = 0;
        if (!(fields >> frame)) {
            // No number was found: that is fine for a line with nothing but blanks, and an error
            // for one holding other characters.
            if (fields.eof() && line.find_first_not_of(" \t\r") == std::string::npos) {
                continue; // blank or comment
            }
            error = name + ":" + std::to_string(number) + ": expected a frame number";
            return false;
        }
        if (frame < 0 || !parseLine(fields, frame, events)) {
            error = name + ":" + std::to_string(number) + ": " + kLineForms;
            return false;
        }
        // Compares the frames written at the start of lines, and equal ones are allowed. A tap at
        // 12 may follow a drag that starts at 10 and runs to 20; the sort below interleaves their
        // events.
        if (frame < lastFrame) {
            error = name + ":" + std::to_string(number) + ": frames must not go back";
            return false;
        }
        lastFrame = frame;
    }
    // Taps and drags reach past their line's frame: deliver everything by frame.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
    _events = std::move(events);
    // Playback starts over with the new list: first event, no delay from earlier awaits, and no
    // await under way.
    _next = 0;
    _shift = 0;
    _awaitSince = -1.0;
    return true;
}

// Yields the window position of an event in one of three ways: window points pass through
// unchanged, design points are converted, and named nodes are first looked up as design points and
// then converted.
bool TouchScript::place(const Event& event, const Placement& placement, float& x, float& y, std::string& error)
{
    const std::string what = "the touch script's event at frame " + std::to_string(event.frame);
    float designX = event.x;
    float designY = event.y;
    if (event.space == Space::WINDOW) {
        x = event.x;
        y = event.y;
        return true;
    }
    if (event.space == Space::NODE) {
        // Only a down or a probe looks the node up. The up of a tap uses the stored point, so it
        // needs no node in the scene any more and does not follow one that has moved.
        if (event.phase == Phase::DOWN || event.phase == Phase::PROBE) {
            std::string why;
            if (!placement.nodeCentre || !placement.nodeCentre(event.node, _nodeX, _nodeY, why)) {
                error = what + ": cannot find @" + event.node + ": " + (why.empty() ? "no scene to look in" : why);
                return false;
            }
            // Tests read where a named widget is (to check its pixels) from this line.
            hostkit::log("touch script: @%s at %.1f %.1f", event.node.c_str(), _nodeX, _nodeY);
        }
        designX = _nodeX;
        designY = _nodeY;
    }
    if (!placement.designToWindow || !placement.designToWindow(designX, designY, x, y)) {
        error = what + ": no view to place design points on";
        return false;
    }
    return true;
}

// The return value and met answer different questions: false ends the script with an error, while
// true with met false means keep waiting. The first call for an await starts its time.
bool TouchScript::awaitMet(const Event& event, int frame, const Placement& placement, bool& met, std::string& error)
{
    float x = 0.0f;
    float y = 0.0f;
    std::string why;
    if (event.network) {
        if (!placement.repliesIn) {
            error = "the touch script's await at frame " + std::to_string(event.frame) + ": no game server to wait for";
            return false;
        }
        met = placement.repliesIn(why);
    } else {
        // The node has to be found and, where the host supplies nodeTakesTouches, accept touches
        // as well. Without nodeCentre the condition stays unmet until the limit runs out.
        met = placement.nodeCentre && placement.nodeCentre(event.node, x, y, why)
            && (!placement.nodeTakesTouches || placement.nodeTakesTouches(event.node, why));
    }
    const std::string what = event.network ? std::string("the replies") : "@" + event.node;
    const double now = _clock();
    const bool began = _awaitSince < 0.0;
    if (began) {
        _awaitSince = now;
    }
    const double seconds = now - _awaitSince;
    // Counts from the frame at which the await fell due, with earlier delays included.
    const long long waited = frame - (static_cast<long long>(event.frame) + _shift);
    // Tested before the limit, so a condition that holds on the very call in which the time runs
    // out still counts as met.
    if (met) {
        hostkit::log("touch script: %s came after %lld frames (%.1f s)", what.c_str(), waited, seconds);
        // Delays the remaining events by the frames spent here. An await at frame 20 met at frame
        // 65 with no earlier shift adds 45, so an event written for frame 21 is due at 66.
        _shift += static_cast<int>(waited);
        _awaitSince = -1.0;
        return true;
    }
    if (seconds >= event.limit) {
        char waitedText[96];
        std::snprintf(waitedText, sizeof waitedText, " (it waited %.1f s, %lld frames)", seconds, waited);
        error = "the touch script's await at frame " + std::to_string(event.frame) + ": " + what
            + " did not come within " + std::to_string(event.limit) + " s" + waitedText + (why.empty() ? "" : ": " + why);
        return false;
    }
    if (began) {
        // Should the run be stopped from outside, the last of these says what it waited for.
        hostkit::log("touch script: waiting for %s (the await at frame %d)", what.c_str(), event.frame);
    }
    return true;
}

std::vector<std::string> TouchScript::pendingShots() const
{
    std::vector<std::string> files;
    // Starts at the cursor, so shots already handed to saveFrame are left out.
    for (size_t i = _next; i < _events.size(); ++i) {
        if (_events[i].phase == Phase::SHOT) {
            files.push_back(_events[i].text);
        }
    }
    return files;
}

std::string TouchScript::awaitUnderWay(int frame) const
{
    // Only the event at the cursor can be waiting, since delivery does not pass an unmet await.
    // The sum is made in long long because a late frame plus the shift may exceed int.
    if (_next >= _events.size() || _events[_next].phase != Phase::AWAIT
        || static_cast<long long>(_events[_next].frame) + _shift > frame) {
        return std::string();
    }
    const Event& event = _events[_next];
    return "await at frame " + std::to_string(event.frame) + " for "
        + (event.network ? std::string("the server's replies") : "@" + event.node);
}

double TouchScript::secondsAwaiting() const
{
    return _awaitSince < 0.0 ? 0.0 : _clock() - _awaitSince;
}

bool TouchScript::deliverDue(int frame, TouchHandler& handler, const Placement& placement, std::string& error)
{
    // Takes events as long as they are due, so frames the caller skipped are caught up in order.
    // The shift is read anew on each round, because an await met in this loop changes when the
    // next event is due.
    while (_next < _events.size() && static_cast<long long>(_events[_next].frame) + _shift <= frame) {
        const Event& event = _events[_next];
        if (event.phase == Phase::TEXT) {
            if (!placement.typeText) {
                error = "the touch script's text at frame " + std::to_string(event.frame) + ": no keyboard to type into";
                return false;
            }
            // The cursor moves on before the callback runs, so finished() and pendingShots()
            // called from inside it no longer count this event. When the callback is missing, the
            // cursor stays and the next call reports the same error.
            ++_next;
            placement.typeText(event.text);
            continue;
        }
        if (event.phase == Phase::LAYOUT) {
            if (!placement.reportLayout) {
                error = "the touch script's layout at frame " + std::to_string(event.frame) + ": no scene to report";
                return false;
            }
            ++_next;
            placement.reportLayout();
            continue;
        }
        if (event.phase == Phase::SHOT || event.phase == Phase::END) {
            const bool shot = event.phase == Phase::SHOT;
            // Picks the callback this event needs and fails when it is empty, since calling an
            // empty std::function throws.
            if (shot ? !placement.saveFrame : !placement.endRun) {
                error = "the touch script's " + std::string(shot ? "shot" : "end") + " at frame "
                    + std::to_string(event.frame) + ": no run to " + (shot ? "save a frame of" : "end");
                return false;
            }
            ++_next;
            if (shot) {
                placement.saveFrame(event.text);
            } else {
                placement.endRun();
            }
            continue;
        }
        if (event.phase == Phase::AWAIT) {
            bool met = false;
            if (!awaitMet(event, frame, placement, met, error)) {
                return false;
            }
            if (!met) {
                // Leaves the loop without an error and without moving the cursor, which also holds
                // back later events written for the same frame.
                return true; // asked again next frame
            }
            ++_next;
            continue;
        }
        float x = 0.0f;
        float y = 0.0f;
        // Placed before the cursor moves, so an event that cannot be placed remains the next one.
        if (!place(event, placement, x, y, error)) {
            return false;
        }
        ++_next;
        const std::vector<PlatformTouch> touches{PlatformTouch{0, x, y}};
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
        // A probe has done its work in place, which logged the position; the other phases were
        // handled above and do not get here. Naming them keeps the switch complete without a
        // default.
        case Phase::PROBE:
        case Phase::TEXT:
        case Phase::AWAIT:
        case Phase::LAYOUT:
        case Phase::SHOT:
        case Phase::END:
            break;
        }
    }
    return true;
}

} // namespace hostkit
