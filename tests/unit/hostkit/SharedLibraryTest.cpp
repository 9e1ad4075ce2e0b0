/*
 * Tests loading shared libraries at run time and taking functions from them by name. A table of
 * cases takes the handle through a load that works, a function the library lacks and a file that
 * cannot be loaded, and checks the bound pointer and the log after each. The remaining tests check
 * that a bound function outlives its handle, and that the sndfile and SDL wrappers hand out one
 * shared instance and log nothing while doing so.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <zlib.h>

#include <string>

#include "hostkit/SdlLibrary.h"
#include "hostkit/SharedLibrary.h"
#include "hostkit/SndfileLibrary.h"
#include "tests/support/LogCapture.h"

namespace {

using testsupport::LogCapture;

TEST(SharedLibraryTest, BindsWhatTheLibraryHasAndLogsWhatItLacks)
{
    struct Case {
        const char* file;
        const char* function;
        bool opens;
        bool binds;
        std::string logged; // empty: nothing logged
    };
    for (const Case& c : {
             Case{"libz.so.1", "zlibVersion", true, true, ""},
             Case{"libz.so.1", "zlibVersionOfNothing", true, false, "libz.so.1 has no function zlibVersionOfNothing"},
             Case{"libsavlen-missing.so.3", "zlibVersion", false, false, "cannot load libsavlen-missing.so.3"},
         }) {
        SCOPED_TRACE(std::string(c.file) + " " + c.function);
        // Set up before the library is opened, so that a message from either the load or the bind
        // is caught.
        LogCapture log;
        const hostkit::SharedLibrary library(c.file);
        EXPECT_EQ(library.isOpen(), c.opens);
        decltype(&zlibVersion) version = &zlibVersion; // the bind must clear it when it fails
        EXPECT_EQ(library.bind(version, c.function), c.binds);
        if (c.binds) {
            // Stops here on null, since the next line calls through the pointer.
            ASSERT_NE(version, nullptr);
            EXPECT_STREQ(version(), zlibVersion());
        } else {
            EXPECT_EQ(version, nullptr);
        }
        if (c.logged.empty()) {
            EXPECT_TRUE(LogCapture::lines().empty()) << LogCapture::lines().front();
        } else {
            EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        }
    }
}

// The code keeps working after the handle closes: functions taken from it may still be
// called by objects that outlive it.
TEST(SharedLibraryTest, FunctionsStayCallableAfterTheHandleCloses)
{
    decltype(&sf_version_string) version = nullptr;
    {
        // The inner block ends the handle's life before the pointer is called below.
        const hostkit::SharedLibrary library(hostkit::SndfileLibrary::kFileName);
        ASSERT_TRUE(library.bind(version, "sf_version_string"));
    }
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(), sf_version_string());
}

TEST(SharedLibraryTest, TheLoadedOnDemandLibrariesHaveEveryFunctionUsed)
{
    LogCapture log;
    const hostkit::SndfileLibrary* sndfile = hostkit::SndfileLibrary::get();
    ASSERT_NE(sndfile, nullptr);
    EXPECT_EQ(sndfile, hostkit::SndfileLibrary::get()) << "loaded once";
    SF_INFO info{};
    EXPECT_EQ(sndfile->open("/nonexistent/sound.wav", SFM_READ, &info), nullptr);
    // With a null handle, libsndfile describes the last failed open, here the one just above, so
    // the order of these two calls matters.
    EXPECT_NE(std::string(sndfile->strerror(nullptr)), "");

    const hostkit::SdlLibrary* sdl = hostkit::SdlLibrary::get();
    ASSERT_NE(sdl, nullptr);
    // Asked only after get() has loaded SDL, so there is an instance to hand out.
    EXPECT_EQ(hostkit::SdlLibrary::ifLoaded(), sdl);
    // Nothing here starts SDL video, so the two answers are compared with each other and not with
    // a fixed value.
    EXPECT_EQ(sdl->wasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO, SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO);
    EXPECT_TRUE(LogCapture::lines().empty()) << LogCapture::lines().front();
}

} // namespace
