#pragma once

#include <string>

#include "engine/core/ApplicationProtocol.h"

namespace engine {

class FrameDriver;

// The process's one application object: the game's delegate derives from it and is
// constructed once, statically; the platform shell reaches it through getInstance.
class Application : public ApplicationProtocol {
public:
    Application();
    ~Application() override;

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* getInstance();

    // Calls applicationDidFinishLaunching and, when it succeeds, starts the frames.
    // 0 when running; non-zero when the launch failed or no frame driver is set, so
    // the entry function can exit with a failure.
    int run();

    // The platform's frame driver (not owned). A driver set after an animation
    // interval was given receives that interval.
    void setFrameDriver(FrameDriver* driver);
    FrameDriver* getFrameDriver() const { return _frameDriver; }

    void setAnimationInterval(double seconds) override;
    double getAnimationInterval() const { return _animationInterval; }

    // From the locale of the environment: LC_ALL, else LC_MESSAGES, else LANG.
    LanguageType getCurrentLanguage() override;
    // Two letters, in a buffer that the next call overwrites.
    const char* getCurrentLanguageCode() override;
    // TABLET when the ENGINE_DEVICE environment variable is "tablet", else PHONE.
    TargetPlatform getTargetPlatform() override;

    // Called after the view changed size (rotation); nothing to do here.
    virtual void applicationScreenSizeChanged(int width, int height);

    // The lower-case language part of a locale name ("pt_BR.UTF-8" gives "pt");
    // "en" for the C and POSIX locales and for an empty name.
    static std::string languageCodeOfLocale(const std::string& locale);
    static LanguageType languageTypeOfCode(const std::string& code);

private:
    FrameDriver* _frameDriver = nullptr;
    double _animationInterval = 0.0;
};

// The engine's version text.
const char* engineVersion();

} // namespace engine
