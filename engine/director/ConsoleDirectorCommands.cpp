/*
 * Registers four commands that parse their text on the caller's thread and post the actual work to
 * the main thread. Posted functions capture plain values such as a socket, a flag or three
 * integers, never the argument text, because they run after the command has returned. They fetch
 * the Director and its GL view only when they run. Bad input is logged at once and nothing is
 * posted for it, so a refused command leaves the Director as it was. Replies here are not followed
 * by the prompt.
 */
#include "engine/director/ConsoleDirectorCommands.h"

#include <sstream>

#include "engine/core/Log.h"
#include "engine/director/Console.h"
#include "engine/director/Director.h"
#include "engine/platform/GLView.h"

namespace engine {

namespace {

constexpr char kDirectorHelp[] = "available director directives:\n"
                                 "\tpause, pause all scheduled timers, the draw rate will be 4 FPS to reduce CPU "
                                 "consumption\n"
                                 "\tend, exit this app.\n"
                                 "\tresume, resume all scheduled timers\n"
                                 "\tstop, Stops the animation. Nothing will be drawn.\n"
                                 "\tstart, Restart the animation again, Call this function only if [director stop] "
                                 "was called earlier\n";

struct Directive {
    const char* name;
    void (Director::*action)();
};

// Maps each directive word to the Director method that carries it out. A new row is enough to make
// a directive work, but kDirectorHelp is separate text and needs its own line.
constexpr Directive kDirectives[] = {
    {"pause", &Director::pause},
    {"resume", &Director::resume},
    {"stop", &Director::stopAnimation},
    {"start", &Director::startAnimation},
    {"end", &Director::end},
};

const char* projectionName(Director::Projection projection)
{
    // There is no default label, so a compiler can warn when a new projection lacks a case; the
    // return after the switch covers values outside the enumerators.
    switch (projection) {
    case Director::Projection::_2D:
        return "2d";
    case Director::Projection::_3D:
        return "3d";
    case Director::Projection::CUSTOM:
        return "custom";
    }
    return "unknown";
}

// Width, height and a policy the GL view knows, all read from the text.
bool readResolution(const std::string& arguments, int& width, int& height, int& policy)
{
    std::istringstream in(arguments);
    // Extraction stops at the first word that is not an integer, so "960 640" and "960 x 2" both
    // fail, while "960 640 2" fills all three.
    if (!(in >> width >> height >> policy)) {
        log("Console: resolution '%s' is not three integers", arguments.c_str());
        return false;
    }
    // commandResolution later casts the policy straight to ResolutionPolicy, so this range check
    // is what keeps the cast to known values. "0 640 2" fails on its width. A policy added beyond
    // either end of the enumeration is refused until these bounds move.
    if (width <= 0 || height <= 0 || policy < static_cast<int>(ResolutionPolicy::EXACT_FIT)
        || policy > static_cast<int>(ResolutionPolicy::FIXED_WIDTH)) {
        log("Console: resolution %d x %d with policy %d refused: sides must be positive, the policy 0 to 4", width,
            height, policy);
        return false;
    }
    return true;
}

GLView* glViewOrLog(const char* command)
{
    // Asks the Director each time rather than keeping a pointer, and leaves the null case to the
    // caller. Both callers run on the main thread.
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view == nullptr) {
        log("Console: %s needs a GL view and the Director has none", command);
    }
    return view;
}

} // namespace

void ConsoleDirectorCommands::addTo(Console& console)
{
    console.addCommand(
        {"director", "director commands, type -h or [director help] to list supported directives", &commandDirector});
    console.addCommand({"fps", "Turn on / off the FPS. Args: [on | off] ", &commandFps});
    console.addCommand({"projection", "Change or print the current projection. Args: [2d | 3d]", &commandProjection});
    console.addCommand({"resolution",
        "Change or print the window resolution. Args: [width height resolution_policy | ]", &commandResolution});
}

void ConsoleDirectorCommands::commandDirector(int socket, const std::string& arguments)
{
    // The help text is constant and needs nothing from the Director, so it can be sent from the
    // caller's thread.
    if (arguments == "help" || arguments == "-h") {
        Console::sendFormatted(socket, "%s", kDirectorHelp);
        return;
    }
    for (const Directive& directive : kDirectives) {
        if (arguments == directive.name) {
            auto action = directive.action;
            Console::postToMainThread([action] { (Director::getInstance()->*action)(); });
            return;
        }
    }
    // Reached for empty arguments too. The message goes to the log only; the client gets no reply.
    log("Console: unknown director directive '%s'", arguments.c_str());
}

void ConsoleDirectorCommands::commandFps(int socket, const std::string& arguments)
{
    if (arguments == "on" || arguments == "off") {
        const bool on = arguments == "on";
        Console::postToMainThread([on] { Director::getInstance()->setDisplayStats(on); });
        return;
    }
    // Any other text, empty included, is taken as a question. The flag is read when the posted
    // function runs, so an "fps on" posted earlier already shows if the scheduler keeps the order.
    Console::postToMainThread([socket] {
        Console::sendFormatted(socket, "FPS is: %s\n", Director::getInstance()->isDisplayStats() ? "on" : "off");
    });
}

void ConsoleDirectorCommands::commandProjection(int socket, const std::string& arguments)
{
    if (arguments.empty()) {
        Console::postToMainThread([socket] {
            Console::sendFormatted(socket, "Current projection: %s\n",
                projectionName(Director::getInstance()->getProjection()));
        });
    } else if (arguments == "2d" || arguments == "3d") {
        const Director::Projection projection =
            arguments == "2d" ? Director::Projection::_2D : Director::Projection::_3D;
        Console::postToMainThread([projection] { Director::getInstance()->setProjection(projection); });
    } else {
        // The error answer goes out at once, whereas the report above waits for the main thread.
        // "custom" ends up here: it can be reported but not set.
        log("Console: projection '%s' refused: only '2d' or '3d' is known", arguments.c_str());
        Console::sendFormatted(socket, "Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n",
            arguments.c_str());
    }
}

void ConsoleDirectorCommands::commandResolution(int socket, const std::string& arguments)
{
    if (arguments.empty()) {
        Console::postToMainThread([socket] { sendWindowReport(socket); });
        return;
    }
    int width = 0;
    int height = 0;
    int policy = 0;
    if (!readResolution(arguments, width, height, policy)) {
        Console::sendFormatted(socket, "%s", "resolution: invalid arguments.\n");
        return;
    }
    Console::postToMainThread([width, height, policy] {
        // The view is looked up when the work runs, since it may have changed after the command
        // was accepted. Without one the request is logged and dropped.
        if (GLView* view = glViewOrLog("resolution")) {
            view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                static_cast<ResolutionPolicy>(policy));
        }
    });
}

void ConsoleDirectorCommands::sendWindowReport(int socket)
{
    GLView* view = glViewOrLog("resolution");
    if (view == nullptr) {
        Console::sendFormatted(socket, "%s", "resolution: no GL view.\n");
        return;
    }
    const Director* director = Director::getInstance();
    const Size points = director->getWinSize();
    const Size pixels = director->getWinSizeInPixels();
    const Size design = view->getDesignResolutionSize();
    const Rect visible = view->getVisibleRect();
    // The %d conversions need real int arguments, hence the casts; they cut fractions toward zero,
    // so a side of 320.75 prints as 320. The whole report goes out in one send.
    Console::sendFormatted(socket,
        "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
        "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
        static_cast<int>(points.width), static_cast<int>(points.height), static_cast<int>(pixels.width),
        static_cast<int>(pixels.height), static_cast<int>(design.width), static_cast<int>(design.height),
        static_cast<int>(view->getResolutionPolicy()), static_cast<int>(visible.origin.x),
        static_cast<int>(visible.origin.y), static_cast<int>(visible.size.width),
        static_cast<int>(visible.size.height));
}

} // namespace engine
