#include <cstdlib>

// Every test program starts from the machine state its expectations were written
// against, whatever the machine it runs on, unless the caller has set a variable itself
// (scripts/test sets them all). Runs while the program starts: fontconfig reads its
// configuration once, when a test first draws text, and the C library its time zone
// on the first local time.
namespace {

struct PinnedEnvironment {
    PinnedEnvironment()
    {
        // Only the faces and substitutions the goldens were drawn with: a machine with
        // more fonts would draw "Helvetica" with another face.
        setenv("FONTCONFIG_FILE", TEST_FONTCONFIG_FILE, 0);
        // fontconfig also prefers faces of the locale's language (WenQuanYi Micro Hei for
        // any family under zh_CN); day boundaries follow the time zone.
        setenv("LC_ALL", "C.UTF-8", 0);
        setenv("TZ", "UTC", 0);
        // No sound device is opened.
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("EGL_PLATFORM", "surfaceless", 0);
    }
};

const PinnedEnvironment pinned;

} // namespace
