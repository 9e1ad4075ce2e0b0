/*
 * Turns the argument list into the fields of CommandLine. parse walks the list once, stores each
 * option as it meets it and stops at the first bad one with the reason in error; fields set before
 * that point keep their new values. Numbers go through parseCount or parseSeed, which leave their
 * output untouched on failure. Screenshot frames are held against the frame count after the walk,
 * so the two options may come in either order.
 */
#include "hostkit/CommandLine.h"

#include <cerrno>
#include <cstdlib>

namespace hostkit {

namespace {

// Takes a whole decimal text from 0 to 1000000000, which fits an int. strtol skips leading white
// space and accepts a plus sign, so "+7" passes, while "7x" leaves end at the x and is refused.
bool parseCount(const std::string& text, int& out)
{
    if (text.empty()) {
        return false;
    }
    // strtol reports overflow through errno but does not clear it on success, so a stale error
    // would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < 0 || value > 1000000000L) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool parseSeed(const std::string& text, unsigned int& out)
{
    // strtoull accepts a minus sign and negates in unsigned arithmetic: "-18446744073709551615"
    // would come out as 1. Demanding a digit first rules that out.
    if (text.empty() || text[0] < '0' || text[0] > '9') {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) {
        return false;
    }
    out = static_cast<unsigned int>(value);
    return true;
}

} // namespace

const char* CommandLine::usage()
{
    return "usage: savlen [--resources DIR] [--data-dir DIR] [--server URL] [--channel NAME]\n"
           "              [--offline] [--headless] [--frames N] [--input FILE]\n"
           "              [--screenshot N:FILE] [--seed N] [--show-touches]\n";
}

bool CommandLine::parse(const std::vector<std::string>& arguments, std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Moves i past the value, so the loop does not read it as an option. The next argument is
        // taken whatever it looks like: "--data-dir --offline" makes "--offline" the folder.
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                error = "option " + option + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (option == "--help" || option == "-h") {
            help = true;
        } else if (option == "--offline") {
            offline = true;
        } else if (option == "--headless") {
            headless = true;
        } else if (option == "--show-touches") {
            showTouches = true;
        } else if (option == "--seed") {
            if (!value(text))
                return false;
            if (!parseSeed(text, seed)) {
                error = "--seed needs a number from 0 to 4294967295, not '" + text + "'";
                return false;
            }
            hasSeed = true;
        } else if (option == "--resources") {
            if (!value(resources))
                return false;
        } else if (option == "--data-dir") {
            if (!value(dataDir))
                return false;
        } else if (option == "--server") {
            if (!value(server))
                return false;
        } else if (option == "--channel") {
            if (!value(channel))
                return false;
        } else if (option == "--input") {
            if (!value(inputScript))
                return false;
            if (inputScript.empty()) {
                error = "--input needs a file name";
                return false;
            }
        } else if (option == "--frames") {
            if (!value(text))
                return false;
            if (!parseCount(text, frames)) {
                error = "--frames needs a count, not '" + text + "'";
                return false;
            }
        } else if (option == "--screenshot") {
            if (!value(text))
                return false;
            // The first colon splits, so the file name may hold others: "12:a:b.png" gives frame
            // 12 and path "a:b.png".
            const size_t colon = text.find(':');
            Screenshot shot;
            if (colon == std::string::npos || colon + 1 >= text.size()
                || !parseCount(text.substr(0, colon), shot.frame)) {
                error = "--screenshot needs N:FILE, not '" + text + "'";
                return false;
            }
            shot.path = text.substr(colon + 1);
            for (const Screenshot& earlier : screenshots) {
                if (earlier.path == shot.path) {
                    // The later frame would overwrite the earlier one's picture.
                    error = "--screenshot " + shot.path + " is given twice: each needs its own file";
                    return false;
                }
            }
            screenshots.push_back(shot);
        } else {
            error = "unknown option '" + option + "'";
            return false;
        }
    }
    // With --frames 10 the last frame is 9, so a shot at 10 is refused. A negative count sets no
    // limit and skips the check.
    for (const Screenshot& shot : screenshots) {
        if (frames >= 0 && shot.frame >= frames) {
            error = "--screenshot frame " + std::to_string(shot.frame) + " lies beyond --frames "
                + std::to_string(frames) + " (frames count from 0): it would never be taken";
            return false;
        }
    }
    return true;
}

} // namespace hostkit
