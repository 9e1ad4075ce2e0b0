/*
 * Runs the console's upload command over a socket pair and checks both the reply and the files on
 * disk. The fixture points the data folder at a temporary one, sends a line of the form "name
 * base64", runs the command and returns what the client received, where an empty reply means
 * success. One connection serves all uploads of a test, so bytes a command leaves unread would
 * become the start of the next line. The refusals covered are bad names, existing files, a linked
 * folder and malformed data.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/director/Console.h"
#include "engine/director/ConsoleUploadCommand.h"
#include "hostkit/Folders.h"
#include "tests/support/ConsoleClient.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ConsoleClient;

// The explicit lengths are one more than the visible text (27 and 19 characters with the newline),
// so the terminating NUL is part of the expected reply.
const std::string kInvalidName("upload: invalid file name!\n", 28);
const std::string kCannotCreate("can't create file!\n", 20);

// A console whose writable path is a fresh folder.
class ConsoleUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostkit::Folders::setDataDir(data.path());
        console = new engine::Console();
    }
    void TearDown() override
    {
        console->release();
        // The setting is static and outlives the fixture, whose temporary folder goes right after
        // this.
        hostkit::Folders::setDataDir("");
    }

    // The client sends the line and the console runs "upload" on it.
    std::string upload(const std::string& line)
    {
        // The command name goes to run(); the line holds just the arguments, which the command
        // reads from the socket itself.
        client.write(line);
        client.run(*console, "upload");
        return client.received();
    }
    fs::path uploads() const { return fs::path(data.path()) / engine::ConsoleUploadCommand::kUploadFolder; }
    std::string contents(const std::string& name) const
    {
        std::ifstream in(uploads() / name, std::ios::binary);
        std::ostringstream out;
        // A file that cannot be opened yields an empty string here, not an error.
        out << in.rdbuf();
        return out.str();
    }
    // is_empty() throws on a missing path, so existence is tested first.
    bool uploadsEmpty() const { return !fs::exists(uploads()) || fs::is_empty(uploads()); }

    testfiles::TempDir data;
    ConsoleClient client;
    engine::Console* console = nullptr;
};

TEST_F(ConsoleUploadTest, DecodesWholeGroupsIntoANewFileOfTheUploadsFolder)
{
    // Four characters decode to three bytes: QUJD is "ABC", REVG is "DEF".
    EXPECT_EQ(upload("hello.txt QUJDREVG\n"), "");
    EXPECT_EQ(contents("hello.txt"), "ABCDEF");
    EXPECT_EQ(fs::status(uploads() / "hello.txt").permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write);

    // Three characters before the newline make no group and are dropped.
    EXPECT_EQ(upload("short.bin QUJDREVGR0g\n"), "");
    EXPECT_EQ(contents("short.bin"), "ABCDEF");
    // One '=' leaves two bytes of the group, two leave one.
    EXPECT_EQ(upload("padded QUI=\n"), "");
    EXPECT_EQ(contents("padded"), "AB");
    // The line ended where it should: nothing of it is left for the next command.
    EXPECT_EQ(upload("next.txt QQ==\n"), "");
    EXPECT_EQ(contents("next.txt"), "A");
}

TEST_F(ConsoleUploadTest, NamesThatCouldLeaveTheFolderAreRefusedBeforeAnyFileExists)
{
    // The name with an embedded NUL needs its length spelled out, or it would end at "nul".
    const std::vector<std::string> names = {"a/b", "..", ".profile", "a\\b", "c:d", "x*", "a|b", "q?", "50%", "<a>",
        "\"q\"", "tab\tname", std::string("nul\0x", 5), ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(upload(name + " QUJD\n"), kInvalidName);
        EXPECT_TRUE(uploadsEmpty());
        // Drop what the refused line left unread before the next case.
        char skipped[64];
        // MSG_DONTWAIT makes recv() fail once nothing is left, which ends the loop instead of
        // blocking.
        while (recv(client.consoleEnd(), skipped, sizeof(skipped), MSG_DONTWAIT) > 0) {
        }
    }
    EXPECT_FALSE(fs::exists(fs::path(data.path()) / "b"));
}

TEST_F(ConsoleUploadTest, AnExistingFileIsNeverOverwritten)
{
    EXPECT_EQ(upload("keep.txt QUJD\n"), "");
    // WFla decodes to "XYZ", so finding "ABC" afterwards proves the first content stayed.
    EXPECT_EQ(upload("keep.txt WFla\n"), kCannotCreate);
    EXPECT_EQ(contents("keep.txt"), "ABC");
}

TEST_F(ConsoleUploadTest, AFolderReplacedByALinkIsNotFollowed)
{
    testfiles::TempDir elsewhere;
    // The target is a real, writable folder, so following the link would have succeeded and left a
    // file there.
    fs::create_directory_symlink(elsewhere.path(), uploads());
    EXPECT_EQ(upload("moved.txt QUJD\n"), kCannotCreate);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST_F(ConsoleUploadTest, DataThatIsNotBase64LeavesNoFile)
{
    // The first group is valid and the error comes after it, so a partly written file must not
    // remain.
    EXPECT_EQ(upload("bad.bin QUJD!!!!QUJD\n"), std::string("upload: invalid data!\n", 23));
    EXPECT_FALSE(fs::exists(uploads() / "bad.bin"));
    // Nothing is drained in between: this succeeds only if the rest of the bad line was consumed.
    EXPECT_EQ(upload("good.bin QUJD\n"), "");
    EXPECT_EQ(contents("good.bin"), "ABC");
}

} // namespace
