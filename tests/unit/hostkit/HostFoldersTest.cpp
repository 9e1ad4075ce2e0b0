/*
 * Checks where the host looks for its read-only resources and where it puts saved data and caches.
 * In both cases a folder can come from a setter, from an environment variable or from a default,
 * and the tests go through these sources in turn. The setters and the environment act on the whole
 * process, so each test has to put back what it changes: the fixture resets the setters, and
 * scoped guards handle the variables and the working directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "hostkit/Bundle.h"
#include "hostkit/Folders.h"
#include "tests/support/TempDir.h"

namespace {

using testfiles::ScopedEnv;
using testfiles::ScopedWorkingDir;
using testfiles::TempDir;

const std::string kRoot = TEST_FIXTURES_DIR "/files";

// False also when the path does not exist, since stat then fails; a symbolic link to a folder
// counts as a folder.
bool isDirectory(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class HostFoldersTest : public ::testing::Test {
protected:
    // Both values are static and would otherwise carry over into the next test in the same
    // process.
    void TearDown() override
    {
        hostkit::Bundle::setResourceRoot("");
        hostkit::Folders::setDataDir("");
    }
};

TEST_F(HostFoldersTest, BundleFindsRegularFilesUnderTheRootOnly)
{
    // The root is given with a trailing slash and reported without it, so joined paths get a
    // single separator.
    hostkit::Bundle::setResourceRoot(kRoot + "/");
    EXPECT_EQ(hostkit::Bundle::resourcePath(), kRoot);
    EXPECT_EQ(hostkit::Bundle::pathForResource("a.png", "images/"), kRoot + "/images/a.png");
    EXPECT_EQ(hostkit::Bundle::pathForResource("b.png", ""), kRoot + "/b.png");
    // Subfolders are not searched: a.png is found under images above, but not directly under the
    // root.
    EXPECT_EQ(hostkit::Bundle::pathForResource("a.png", ""), "");
    // Folders, escapes and names with separators are never resources.
    EXPECT_EQ(hostkit::Bundle::pathForResource("folder.png", ""), "");
    // This path would lead to res/c.txt, a file that does exist, so it is the ".." that gets it
    // refused.
    EXPECT_EQ(hostkit::Bundle::pathForResource("c.txt", "images/../res/"), "");
    EXPECT_EQ(hostkit::Bundle::pathForResource("..", "images/"), "");
    EXPECT_EQ(hostkit::Bundle::pathForResource("res/c.txt", ""), "");
    EXPECT_EQ(hostkit::Bundle::pathForResource("", "res/"), "");
}

TEST_F(HostFoldersTest, BundleRootComesFromOptionThenEnvironmentThenBuildTree)
{
    TempDir other;
    {
        ScopedEnv env("SAVLEN_RESOURCES", other.path().c_str());
        EXPECT_EQ(hostkit::Bundle::resourcePath(), other.path());
        hostkit::Bundle::setResourceRoot(kRoot);
        // Both sources are set here and the option wins. Dropping it brings the environment's
        // folder back, so the root is worked out again on each request.
        EXPECT_EQ(hostkit::Bundle::resourcePath(), kRoot);
        hostkit::Bundle::setResourceRoot("");
        EXPECT_EQ(hostkit::Bundle::resourcePath(), other.path());
    }
    ScopedEnv env("SAVLEN_RESOURCES", nullptr);
    // Without either: the bundle beside the test program's folder, the one the build assembled.
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    // Rules out a folder right beside the program, so the match below must come from one level up.
    EXPECT_FALSE(isDirectory(folder / "resources"));
    EXPECT_EQ(hostkit::Bundle::resourcePath(), std::filesystem::canonical(ENGINE_BUNDLE_RESOURCES).string());
    EXPECT_EQ(std::filesystem::canonical(folder / ".." / "resources"),
        std::filesystem::canonical(ENGINE_BUNDLE_RESOURCES));
}

TEST_F(HostFoldersTest, RelativeRootIsFixedWhenSet)
{
    {
        ScopedWorkingDir cwd(TEST_FIXTURES_DIR);
        hostkit::Bundle::setResourceRoot("files");
    }
    // The working directory has been restored by now, so a root resolved only at lookup would
    // point somewhere else.
    EXPECT_EQ(hostkit::Bundle::resourcePath(), kRoot);
    EXPECT_EQ(hostkit::Bundle::pathForResource("c.txt", "res/"), kRoot + "/res/c.txt");
}

TEST_F(HostFoldersTest, DataDirOptionGivesDocumentsAndCaches)
{
    TempDir dir;
    // Cleared so that a variable set on the machine running the tests cannot supply either folder.
    ScopedEnv data("SAVLEN_DATA_DIR", nullptr);
    ScopedEnv cache("SAVLEN_CACHE_DIR", nullptr);
    hostkit::Folders::setDataDir(dir.path() + "/save");
    EXPECT_EQ(hostkit::Folders::documentsPath(), dir.path() + "/save/");
    EXPECT_EQ(hostkit::Folders::cachesPath(), dir.path() + "/save/caches/");
    // The test never made this folder; asking for the paths created it, along with its parent.
    EXPECT_TRUE(isDirectory(dir.path() + "/save/caches"));
    struct stat info {};
    ASSERT_EQ(stat((dir.path() + "/save").c_str(), &info), 0);
    // The mask keeps only the permission bits, and 0700 leaves the saved data open to its owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(HostFoldersTest, EnvironmentOverridesAndXdgDefaults)
{
    TempDir dir;
    {
        ScopedEnv data("SAVLEN_DATA_DIR", (dir.path() + "/env-data").c_str());
        ScopedEnv cache("SAVLEN_CACHE_DIR", (dir.path() + "/env-cache").c_str());
        // A folder named by these variables is used as it is, with a slash added, while the XDG
        // folders below also get a savlen subfolder.
        EXPECT_EQ(hostkit::Folders::documentsPath(), dir.path() + "/env-data/");
        EXPECT_EQ(hostkit::Folders::cachesPath(), dir.path() + "/env-cache/");
    }
    ScopedEnv data("SAVLEN_DATA_DIR", nullptr);
    ScopedEnv cache("SAVLEN_CACHE_DIR", nullptr);
    ScopedEnv xdgData("XDG_DATA_HOME", (dir.path() + "/xdg-data").c_str());
    ScopedEnv xdgCache("XDG_CACHE_HOME", (dir.path() + "/xdg-cache").c_str());
    EXPECT_EQ(hostkit::Folders::documentsPath(), dir.path() + "/xdg-data/savlen/");
    EXPECT_EQ(hostkit::Folders::cachesPath(), dir.path() + "/xdg-cache/savlen/");
    {
        // Relative XDG folders are invalid and fall back to the home folder.
        ScopedEnv home("HOME", (dir.path() + "/home").c_str());
        // Hides the absolute XDG_DATA_HOME set above until this block ends.
        ScopedEnv relative("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(hostkit::Folders::documentsPath(), dir.path() + "/home/.local/share/savlen/");
    }
}

} // namespace
