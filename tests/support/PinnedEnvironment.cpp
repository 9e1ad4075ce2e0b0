#include <cstdlib>
#include <string>

// Every test program starts from the machine state its expectations were written
// against, whatever the machine it runs on, unless the caller has set a variable itself
// (scripts/test sets them all). Runs while the program starts: fontconfig reads its
// configuration once, when a test first draws text, and the C library its time zone
// on the first local time.
namespace {

void keepOrSet(const char* name, const char* value)
{
    setenv(name, value, 0);
}

// Loopback test servers must never be reached through a proxy.
void bypassProxyForLoopback()
{
    const char* inherited = std::getenv("no_proxy");
    std::string value = inherited != nullptr ? inherited : "";
    if (value.find("127.0.0.1") != std::string::npos) {
        return;
    }
    value = "127.0.0.1,localhost" + (value.empty() ? std::string() : "," + value);
    setenv("no_proxy", value.c_str(), 1);
    setenv("NO_PROXY", value.c_str(), 1);
}

struct PinnedEnvironment {
    PinnedEnvironment()
    {
        // Only the faces and substitutions the goldens were drawn with: a machine with
        // more fonts would draw "Helvetica" with another face.
        keepOrSet("FONTCONFIG_FILE", TEST_FONTCONFIG_FILE);
        // fontconfig also prefers faces of the locale's language (WenQuanYi Micro Hei for
        // any family under zh_CN); day boundaries follow the time zone.
        keepOrSet("LC_ALL", "C.UTF-8");
        keepOrSet("TZ", "UTC");
        // Mesa's software rasteriser even where a GPU is present: the goldens are its frames.
        keepOrSet("LIBGL_ALWAYS_SOFTWARE", "1");
        keepOrSet("EGL_PLATFORM", "surfaceless");
        // No sound device is opened.
        keepOrSet("ALSOFT_DRIVERS", "null");
        keepOrSet("SDL_AUDIODRIVER", "dummy");
        bypassProxyForLoopback();
    }
};

const PinnedEnvironment pinned;

} // namespace
