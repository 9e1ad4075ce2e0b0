/*
 * Tests the application object's start-up, its frame interval, and the language and platform it
 * derives from environment variables. A recording driver stands in for the real frame loop, and a
 * small subclass decides whether the launch succeeds. Tests that depend on the environment create
 * a LocaleEnvironment first, so they start with the variables unset whatever the machine has set,
 * and leave them as they were.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/FrameDriver.h"

using engine::Application;
using engine::LanguageType;
using engine::TargetPlatform;

namespace {

// Starting only counts and returns at once, so run() comes back and the test can look at the
// result.
class RecordingDriver : public engine::FrameDriver {
public:
    void startMainLoop() override { ++starts; }
    void setAnimationInterval(double seconds) override { intervals.push_back(seconds); }
    int starts = 0;
    std::vector<double> intervals;
};

class TestApplication : public Application {
public:
    explicit TestApplication(bool launches)
        : launches(launches)
    {
    }
    bool applicationDidFinishLaunching() override
    {
        ++launchCalls;
        return launches;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    // What applicationDidFinishLaunching reports, and so whether run() may go on to start the
    // driver.
    const bool launches;
    int launchCalls = 0;
};

// Sets the locale variables for one test and puts the old values back.
class LocaleEnvironment {
public:
    LocaleEnvironment()
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // Copied into a string because the pointer from getenv may become invalid once the
            // environment changes. The nullopt keeps an unset variable apart from one set to an
            // empty string.
            saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~LocaleEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }

private:
    // ENGINE_DEVICE is no locale variable, but the platform test changes it and needs the same
    // clearing and restoring.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG", "ENGINE_DEVICE"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(ApplicationTest, RunStartsTheFramesOnlyAfterALaunch)
{
    RecordingDriver driver;
    {
        // The inner scope destroys this application, after which getInstance() must be null again.
        // The driver is declared outside it and so outlives both applications that point to it.
        TestApplication app(true);
        EXPECT_EQ(Application::getInstance(), &app);
        app.setFrameDriver(&driver);
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.launchCalls, 1);
        EXPECT_EQ(driver.starts, 1);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);

    TestApplication failing(false);
    failing.setFrameDriver(&driver);
    EXPECT_NE(failing.run(), 0);
    EXPECT_EQ(failing.launchCalls, 1);
    // Still 1 from the first application: the failed launch added no start.
    EXPECT_EQ(driver.starts, 1);
}

TEST(ApplicationTest, RunWithoutAFrameDriverFails)
{
    TestApplication app(true);
    // The launch itself would succeed here, so the failure comes from the missing driver.
    EXPECT_NE(app.run(), 0);
}

TEST(ApplicationTest, AnimationIntervalReachesTheDriver)
{
    TestApplication app(true);
    app.setAnimationInterval(0.25); // before any driver: kept for it
    RecordingDriver driver;
    app.setFrameDriver(&driver);
    app.setAnimationInterval(1.0 / 60);
    // Checked before the indexing below. The first entry can only come from setFrameDriver handing
    // over the stored interval, as no driver was attached when 0.25 was set.
    ASSERT_EQ(driver.intervals.size(), 2u);
    EXPECT_DOUBLE_EQ(driver.intervals[0], 0.25);
    EXPECT_DOUBLE_EQ(driver.intervals[1], 1.0 / 60);
    EXPECT_DOUBLE_EQ(app.getAnimationInterval(), 1.0 / 60);
}

TEST(ApplicationTest, LanguageFromTheLocaleName)
{
    // The code is the first two letters in lower case, so "PL" gives "pl" and "fil_PH" gives "fi".
    // Language and code can differ: "sv_SE" has no language of its own here and falls back to
    // ENGLISH, but keeps "sv". "C" and "POSIX" name no language and count as English.
    const struct {
        const char* locale;
        LanguageType language;
        const char* code;
    } cases[] = {
        {"pt_BR.UTF-8", LanguageType::PORTUGUESE, "pt"},
        {"pt_PT", LanguageType::PORTUGUESE, "pt"},
        {"zh_CN.UTF-8", LanguageType::CHINESE, "zh"},
        {"zh-Hans", LanguageType::CHINESE, "zh"},
        {"sv_SE.UTF-8", LanguageType::ENGLISH, "sv"},
        {"en_GB.UTF-8", LanguageType::ENGLISH, "en"},
        {"nb_NO", LanguageType::NORWEGIAN, "nb"},
        {"de_DE@euro", LanguageType::GERMAN, "de"},
        {"PL", LanguageType::POLISH, "pl"},
        {"ja", LanguageType::JAPANESE, "ja"},
        {"fil_PH", LanguageType::ENGLISH, "fi"},
        {"C", LanguageType::ENGLISH, "en"},
        {"C.UTF-8", LanguageType::ENGLISH, "en"},
        {"POSIX", LanguageType::ENGLISH, "en"},
    };
    // Clears LC_ALL and LC_MESSAGES, which would win over the LANG values set in the loop.
    LocaleEnvironment environment;
    TestApplication app(true);
    for (const auto& c : cases) {
        // The same application is asked after each change, so the answers must come from the
        // current environment and not from a value stored earlier.
        setenv("LANG", c.locale, 1);
        EXPECT_EQ(app.getCurrentLanguage(), c.language) << c.locale;
        EXPECT_STREQ(app.getCurrentLanguageCode(), c.code) << c.locale;
    }
}

TEST(ApplicationTest, LocaleVariablesInTheirOrder)
{
    LocaleEnvironment environment;
    TestApplication app(true);
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::ENGLISH); // none set
    // The variables are set from the weakest to the strongest and stay set, so each new answer
    // shows that the later one wins over those before it.
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::FRENCH);
    setenv("LC_MESSAGES", "it_IT.UTF-8", 1);
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::ITALIAN);
    setenv("LC_ALL", "", 1); // empty counts as unset
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::ITALIAN);
    setenv("LC_ALL", "ko_KR.UTF-8", 1);
    EXPECT_EQ(app.getCurrentLanguage(), LanguageType::KOREAN);
}

TEST(ApplicationTest, TargetPlatformFromTheDeviceKind)
{
    LocaleEnvironment environment;
    TestApplication app(true);
    EXPECT_EQ(app.getTargetPlatform(), TargetPlatform::PHONE);
    // Fixes the numeric values 4 and 5 as well as the names, so reordering the enumeration fails
    // here.
    EXPECT_EQ(static_cast<int>(app.getTargetPlatform()), 4);
    setenv("ENGINE_DEVICE", "tablet", 1);
    EXPECT_EQ(static_cast<int>(app.getTargetPlatform()), 5);
    // An unknown kind falls back to the phone, even right after a tablet was reported.
    setenv("ENGINE_DEVICE", "toaster", 1);
    EXPECT_EQ(app.getTargetPlatform(), TargetPlatform::PHONE);
}

} // namespace
