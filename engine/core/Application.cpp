/*
 * Keeps the process-wide application pointer, starts the game and its frame loop, and answers
 * language and device queries from environment variables. run calls the game's launch hook first
 * and then hands control to the frame driver. The driver and the animation interval may be set in
 * either order, since each setter passes on what is already known. Both language queries take the
 * same path, from the environment's locale name to a lower-case code.
 */
#include "engine/core/Application.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/core/FrameDriver.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Points at the most recently constructed application, or is null; not owning.
Application* s_sharedApplication = nullptr;

struct LanguageCode {
    const char* code;
    LanguageType type;
};

// Compared in this order; a code not listed is English.
constexpr LanguageCode kLanguageCodes[] = {
    {"zh", LanguageType::CHINESE},
    {"en", LanguageType::ENGLISH},
    {"fr", LanguageType::FRENCH},
    {"it", LanguageType::ITALIAN},
    {"de", LanguageType::GERMAN},
    {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},
    {"ru", LanguageType::RUSSIAN},
    {"ko", LanguageType::KOREAN},
    {"ja", LanguageType::JAPANESE},
    {"hu", LanguageType::HUNGARIAN},
    {"pt", LanguageType::PORTUGUESE},
    {"ar", LanguageType::ARABIC},
    {"nb", LanguageType::NORWEGIAN},
    {"pl", LanguageType::POLISH},
};

// The locale that decides the language of messages, as the C library picks it.
std::string messagesLocale()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, so the search moves on to the next
        // one.
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return std::string();
}

} // namespace

Application::Application()
{
    if (s_sharedApplication != nullptr) {
        log("Application: a second application object replaces the first");
    }
    s_sharedApplication = this;
}

Application::~Application()
{
    // An object that was already replaced must not clear the pointer to its successor.
    if (s_sharedApplication == this) {
        s_sharedApplication = nullptr;
    }
}

Application* Application::getInstance()
{
    return s_sharedApplication;
}

int Application::run()
{
    if (!applicationDidFinishLaunching()) {
        log("Application: launching failed");
        return 1;
    }
    // Checked only after the launch hook, so the game may still set the driver from within it.
    if (_frameDriver == nullptr) {
        log("Application: no frame driver, frames cannot run");
        return 1;
    }
    _frameDriver->startMainLoop();
    // Reached once startMainLoop returns.
    return 0;
}

void Application::setFrameDriver(FrameDriver* driver)
{
    if (driver == _frameDriver) {
        return;
    }
    _frameDriver = driver;
    // An interval of 0 means none was given yet, and the driver then keeps its own.
    if (_frameDriver != nullptr && _animationInterval > 0.0) {
        _frameDriver->setAnimationInterval(_animationInterval);
    }
}

void Application::setAnimationInterval(double seconds)
{
    // Stored even without a driver, so that setFrameDriver can pass it on later.
    _animationInterval = seconds;
    if (_frameDriver != nullptr) {
        _frameDriver->setAnimationInterval(seconds);
    }
}

LanguageType Application::getCurrentLanguage()
{
    return languageTypeOfCode(languageCodeOfLocale(messagesLocale()));
}

const char* Application::getCurrentLanguageCode()
{
    static char code[3];
    const std::string language = languageCodeOfLocale(messagesLocale());
    // strncpy writes no terminator when the code has two or more letters, so the third byte must
    // already be zero.
    std::memset(code, 0, sizeof code);
    std::strncpy(code, language.c_str(), 2);
    return code;
}

TargetPlatform Application::getTargetPlatform()
{
    const char* device = std::getenv("ENGINE_DEVICE");
    // Unset, empty and "phone" give PHONE silently; other unknown values give it too, but are
    // logged.
    if (device == nullptr || *device == '\0' || std::strcmp(device, "phone") == 0) {
        return TargetPlatform::PHONE;
    }
    if (std::strcmp(device, "tablet") == 0) {
        return TargetPlatform::TABLET;
    }
    log("Application: ENGINE_DEVICE \"%s\" is neither phone nor tablet, phone used", device);
    return TargetPlatform::PHONE;
}

void Application::applicationScreenSizeChanged(int /*width*/, int /*height*/) {}

std::string Application::languageCodeOfLocale(const std::string& locale)
{
    std::string code;
    for (const char c : locale) {
        // The cast is required: isalpha is undefined for negative values, which a plain char can
        // hold for non-ASCII bytes.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            break;
        }
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // "C.UTF-8" stops at the dot and leaves "c", so it ends up as "en"; a name starting with a
    // non-letter leaves nothing and does too.
    if (code.empty() || code == "c" || code == "posix") {
        return "en";
    }
    return code;
}

LanguageType Application::languageTypeOfCode(const std::string& code)
{
    for (const LanguageCode& entry : kLanguageCodes) {
        if (code == entry.code) {
            return entry.type;
        }
    }
    return LanguageType::ENGLISH;
}

const char* engineVersion()
{
    return "engine 3.2";
}

} // namespace engine
