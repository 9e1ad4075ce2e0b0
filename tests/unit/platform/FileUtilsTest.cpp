/*
 * Checks how FileUtils turns resource names into full paths and reads what is behind them: plain
 * files, files with a scramble header and zip entries. The fixture points the global resource root
 * at the test files and renews the singleton, and tests that need their own files move the root to
 * a temporary folder. Found paths, and on request missing names, are cached in the instance, so
 * the order of writing, asking and purging matters within a test. The zip tests build archives
 * with minizip and read them back through FileUtils. Under AddressSanitizer, allocation hooks also
 * measure the memory peak of such a read.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/InflateUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/ResourceScramble.h"
#include "hostkit/Bundle.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using engine::ByteBuffer;
using engine::FileUtils;
using testfiles::ScopedWorkingDir;
using testfiles::TempDir;
using testsupport::LogCapture;

const std::string kRoot = TEST_FIXTURES_DIR "/files";

// The length is passed explicitly, so zero bytes inside the buffer survive the copy.
std::string bytesOf(const ByteBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.getBytes()), static_cast<size_t>(buffer.getSize()));
}

std::string scrambled(const std::string& body, unsigned char mode)
{
    // Sized for header and body beforehand, because scramble writes through a raw pointer and
    // cannot grow the string.
    std::string out(body.size() + engine::ResourceScramble::kHeaderSize, '\0');
    engine::ResourceScramble::scramble(reinterpret_cast<const unsigned char*>(body.data()), body.size(), mode,
        reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostkit::Bundle::setResourceRoot(kRoot);
        // Search paths, dictionary and caches live in the instance. Without a new one, a path
        // found by an earlier test could answer for this one.
        FileUtils::destroyInstance();
        files = FileUtils::getInstance();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the pointer
        // without checking it.
        ASSERT_NE(files, nullptr);
    }
    void TearDown() override
    {
        // Ends the instance along with its cached paths, so that the next test does not get paths
        // below this root.
        FileUtils::destroyInstance();
        hostkit::Bundle::setResourceRoot("");
    }

    // Borrowed from the singleton; it dangles once destroyInstance has run.
    FileUtils* files = nullptr;
};

TEST_F(FileUtilsTest, StartsWithOneEmptySearchPathAndResolution)
{
    // Asking again returns the same object, so settings made through one pointer hold for later
    // callers too.
    EXPECT_EQ(FileUtils::getInstance(), files);
    EXPECT_EQ(files->getSearchPaths(), std::vector<std::string>{""});
    EXPECT_EQ(files->getSearchResolutionsOrder(), std::vector<std::string>{""});
}

TEST_F(FileUtilsTest, ResolvesRelativeNamesInTheResourceRoot)
{
    EXPECT_EQ(files->fullPathForFilename("images/a.png"), kRoot + "/images/a.png");
    EXPECT_EQ(files->fullPathForFilename("b.png"), kRoot + "/b.png");
    EXPECT_EQ(files->fullPathForFilename(""), "");
    // Absolute names pass through without any test.
    EXPECT_EQ(files->fullPathForFilename("/no/such/file.png"), "/no/such/file.png");
    EXPECT_TRUE(files->isFileExist("images/a.png"));
    EXPECT_TRUE(files->isFileExist(kRoot + "/b.png"));
    // fullPathForFilename returned this same name above, so getting a path back is no proof that a
    // file is there.
    EXPECT_FALSE(files->isFileExist("/no/such/file.png"));
    EXPECT_FALSE(files->isFileExist(""));
    EXPECT_EQ(bytesOf(files->getDataFromFile("images/a.png")), "image a");
}

TEST_F(FileUtilsTest, MissingNameIsNeverLookedUpInTheWorkingDirectory)
{
    TempDir cwd;
    cwd.write("ghost.txt", "not a resource");
    // Declared after cwd and therefore destroyed before it, so the working directory is given up
    // while cwd still owns the folder.
    const ScopedWorkingDir inside(cwd.path());
    // An unresolved name comes back unchanged, not empty, so a caller cannot recognise a miss by
    // an empty result.
    EXPECT_EQ(files->fullPathForFilename("ghost.txt"), "ghost.txt");
    EXPECT_FALSE(files->isFileExist("ghost.txt"));
    EXPECT_TRUE(files->getDataFromFile("ghost.txt").isNull());
    EXPECT_EQ(files->getStringFromFile("ghost.txt"), "");
    // Starts at a value other than 0, so the check below proves that the call wrote to it.
    ssize_t size = 99;
    EXPECT_EQ(files->getFileData("ghost.txt", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    // A later resource root holding the name finds it: nothing negative was cached.
    hostkit::Bundle::setResourceRoot(cwd.path());
    EXPECT_EQ(files->fullPathForFilename("ghost.txt"), cwd.file("ghost.txt"));
}

TEST_F(FileUtilsTest, RefusesNamesThatLeaveTheResourceRoot)
{
    // A ".." component is refused wherever it would lead: "images/../b.png" would stay inside the
    // root and is refused as well.
    for (const char* name : {"../files/b.png", "images/../b.png", "res/..", ".."}) {
        EXPECT_EQ(files->fullPathForFilename(name), name);
        EXPECT_FALSE(files->isFileExist(name)) << name;
        EXPECT_TRUE(files->getDataFromFile(name).isNull()) << name;
    }
    // Dots inside names are fine.
    TempDir root;
    // Two dots within a longer name are no ".." component, so this name must resolve normally.
    root.write("a..b.txt", "dots");
    hostkit::Bundle::setResourceRoot(root.path());
    EXPECT_EQ(files->getStringFromFile("a..b.txt"), "dots");
    // Here a refusal gives an empty string, while fullPathForFilename hands the refused name back.
    EXPECT_EQ(files->fullPathFromRelativeFile("../../secret.txt", "/res/ui/panel.json"), "");
    // The name replaces the last part of the second path: "/res/ui/" is kept and "panel.json"
    // dropped. A second path without a folder leaves the name alone, as the next check shows.
    EXPECT_EQ(files->fullPathFromRelativeFile("icon.png", "/res/ui/panel.json"), "/res/ui/icon.png");
    EXPECT_EQ(files->fullPathFromRelativeFile("icon.png", "panel.json"), "icon.png");
}

TEST_F(FileUtilsTest, SearchPathsAndResolutionOrdersAreNormalised)
{
    // Missing slashes are added, and the empty entry is appended when the caller left it out, so
    // two paths become three.
    files->setSearchPaths({"res", "/abs/dir"});
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{"res/", "/abs/dir/", ""}));
    // An empty entry given by the caller keeps its position and is not added twice. Its place
    // matters, since earlier entries win.
    files->setSearchPaths({"", "res/"});
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{"", "res/"}));

    files->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(files->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", ""}));
    files->setSearchResolutionsOrder({"", "hd"});
    EXPECT_EQ(files->getSearchResolutionsOrder(), (std::vector<std::string>{"", "hd/"}));
}

TEST_F(FileUtilsTest, SearchPathsAreTheOuterLoop)
{
    TempDir abs;
    abs.write("c.txt", "absolute c");
    // c.txt exists in both folders, so swapping the two search paths must change the result.
    files->setSearchPaths({abs.path(), "res"});
    EXPECT_EQ(files->fullPathForFilename("c.txt"), abs.file("c.txt"));
    files->setSearchPaths({"res", abs.path()});
    EXPECT_EQ(files->fullPathForFilename("c.txt"), kRoot + "/res/c.txt");

    // A name in the first search path wins over a better resolution in a later one.
    files->setSearchResolutionsOrder({"hd"});
    // "images" comes from the search path here and from the name itself below. Both lead to
    // images/hd/a.png, because the resolution folder goes directly before the file name, not
    // before the folders in the name.
    files->setSearchPaths({"images", ""});
    EXPECT_EQ(files->fullPathForFilename("a.png"), kRoot + "/images/hd/a.png");
    files->setSearchPaths({""});
    EXPECT_EQ(files->fullPathForFilename("images/a.png"), kRoot + "/images/hd/a.png");
}

TEST_F(FileUtilsTest, CacheKeepsHitsUntilPurged)
{
    EXPECT_EQ(files->fullPathForFilename("images/a.png"), kRoot + "/images/a.png");
    // The second argument puts the new entry in front. Adding it does not drop paths already
    // found, so the next lookup still gives the old file until the purge.
    files->addSearchResolutionsOrder("hd", true);
    EXPECT_EQ(files->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", ""}));
    EXPECT_EQ(files->fullPathForFilename("images/a.png"), kRoot + "/images/a.png");
    files->purgeCachedEntries();
    EXPECT_EQ(files->fullPathForFilename("images/a.png"), kRoot + "/images/hd/a.png");

    // isFileExist answers from the cache without testing the file again.
    TempDir root;
    const std::string path = root.write("gone.txt", "soon gone");
    hostkit::Bundle::setResourceRoot(root.path());
    EXPECT_TRUE(files->isFileExist("gone.txt"));
    // Removed without telling FileUtils. The next check still says true, so code that deletes or
    // replaces resources has to purge before it asks again.
    std::remove(path.c_str());
    EXPECT_TRUE(files->isFileExist("gone.txt"));
    files->purgeCachedEntries();
    EXPECT_FALSE(files->isFileExist("gone.txt"));
}

// A name found missing by the remembering check is not searched for again until the
// folders change or the caches are purged; absolute paths are always tested.
TEST_F(FileUtilsTest, MissingNamesAreRememberedUntilTheFoldersChange)
{
    TempDir root;
    hostkit::Bundle::setResourceRoot(root.path());
    // The first miss is what gets remembered; the file is written just after it.
    EXPECT_FALSE(files->isFileExistRemembered("font.ttf"));
    const std::string path = root.write("font.ttf", "a font");
    EXPECT_FALSE(files->isFileExistRemembered("font.ttf"));
    // The plain check searches again and finds the file, so the remembered miss affects just the
    // remembering variant.
    EXPECT_TRUE(files->isFileExist("font.ttf"));
    files->purgeCachedEntries();
    EXPECT_TRUE(files->isFileExistRemembered("font.ttf"));

    // Calls that have to forget remembered misses, with a name for the failure trace. The lambdas
    // capture nothing, so they convert to plain function pointers.
    const struct {
        const char* name;
        void (*change)(FileUtils*);
    } changes[] = {
        {"purge", [](FileUtils* f) { f->purgeCachedEntries(); }},
        {"search paths", [](FileUtils* f) { f->setSearchPaths({""}); }},
        {"resolutions", [](FileUtils* f) { f->setSearchResolutionsOrder({""}); }},
        {"added resolution", [](FileUtils* f) { f->addSearchResolutionsOrder("hd"); }},
        {"lookup dictionary", [](FileUtils* f) { f->setFilenameLookupDictionary({}); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        // Records the miss for this round. It must come before the write, otherwise the round
        // would not show that the change forgets anything.
        EXPECT_FALSE(files->isFileExistRemembered("later.ttf"));
        const std::string later = root.write("later.ttf", "a font");
        EXPECT_FALSE(files->isFileExistRemembered("later.ttf"));
        c.change(files);
        // The "hd" entry added by one round stays for the next, where the file is still found
        // through the empty entry.
        EXPECT_TRUE(files->isFileExistRemembered("later.ttf"));
        // Removing the file and purging the hit bring back the starting state. Otherwise the first
        // check of the next round would find the file.
        std::remove(later.c_str());
        files->purgeCachedEntries();
    }

    const std::string absolute = root.path() + "/absolute.ttf";
    // The same steps as for the relative name, but the write is noticed at once, because a miss on
    // a full path is not remembered.
    EXPECT_FALSE(files->isFileExistRemembered(absolute));
    root.write("absolute.ttf", "a font");
    EXPECT_TRUE(files->isFileExistRemembered(absolute));
    std::remove(path.c_str());
}

TEST_F(FileUtilsTest, LookupDictionaryRenamesAndCachesUnderTheOldName)
{
    files->setFilenameLookupDictionary({{"a.png", engine::Variant("b.png")}});
    EXPECT_EQ(files->fullPathForFilename("a.png"), kRoot + "/b.png");
    files->setFilenameLookupDictionary({});
    // Still cached? No: setting a dictionary clears the cache.
    EXPECT_EQ(files->fullPathForFilename("a.png"), "a.png");

    files->loadFilenameLookupDictionaryFromFile("lookup.plist");
    // The new path is cached under the requested name, so callers keep using "old.txt" without
    // knowing the file behind it.
    EXPECT_EQ(files->fullPathForFilename("old.txt"), kRoot + "/res/c.txt");
    EXPECT_EQ(files->getStringFromFile("old.txt"), "res c");

    // Another version leaves the current dictionary in place.
    files->loadFilenameLookupDictionaryFromFile("lookup-v2.plist");
    files->loadFilenameLookupDictionaryFromFile("no-such.plist");
    // Without the purge, the path cached for "old.txt" would answer below and prove nothing about
    // the dictionary after the two refused loads.
    files->purgeCachedEntries();
    EXPECT_EQ(files->fullPathForFilename("old.txt"), kRoot + "/res/c.txt");
}

TEST_F(FileUtilsTest, ReadsWholeFilesAsBytesTextAndBlocks)
{
    const ByteBuffer zero = files->getDataFromFile("zero.txt");
    // The buffer holds the whole file of 15 bytes, while the text form below ends at the first
    // zero byte and gives "text".
    EXPECT_EQ(zero.getSize(), 15);
    EXPECT_EQ(files->getStringFromFile("zero.txt"), "text");
    // An empty file gives a null buffer just as a missing one does, so callers cannot tell them
    // apart by this call.
    EXPECT_TRUE(files->getDataFromFile("empty.txt").isNull());
    EXPECT_EQ(files->getStringFromFile("empty.txt"), "");
    EXPECT_TRUE(files->getDataFromFile("").isNull());
    // A folder is not a file, even by full path.
    EXPECT_TRUE(files->getDataFromFile(kRoot + "/folder.png").isNull());

    ssize_t size = 0;
    unsigned char* block = files->getFileData("res/c.txt", "rt", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), static_cast<size_t>(size)), "res c");
    // The block belongs to the caller and is released with free, not delete.
    std::free(block);
    // Write modes would truncate the file: refused.
    for (const char* mode : {"w", "r+", "a", ""}) {
        // Set again for each mode, so that the 0 below is known to come from this call.
        size = 7;
        EXPECT_EQ(files->getFileData("res/c.txt", mode, &size), nullptr) << mode;
        EXPECT_EQ(size, 0);
    }
    // Shows that none of the refused modes touched the file before returning.
    EXPECT_EQ(files->getStringFromFile("res/c.txt"), "res c");
}

TEST_F(FileUtilsTest, ReadsTheHeadOfAFileAsText)
{
    TempDir root;
    hostkit::Bundle::setResourceRoot(root.path());
    root.write("long.txt", std::string(100, 'a') + std::string(100, 'b'));
    // Nine bytes: four letters, the zero and four more. Without the explicit length the string
    // would end at the zero.
    root.write("zero.txt", std::string("head\0tail", 9));
    root.write("scrambled.txt", scrambled("plain words under a header", 1));
    // The limit counts bytes: 150 takes 100 'a' and 50 'b', and 4096 is more than the file has and
    // gives all 200. Text ends at a zero byte. A file with a scramble header gives nothing, as its
    // head alone is not decoded.
    const struct {
        const char* file;
        size_t maxBytes;
        std::string head;
    } cases[] = {
        {"long.txt", 150, std::string(100, 'a') + std::string(50, 'b')},
        {"long.txt", 4096, std::string(100, 'a') + std::string(100, 'b')},
        {"long.txt", 0, ""},
        {"zero.txt", 64, "head"},
        {"scrambled.txt", 64, ""},
        {"missing.txt", 64, ""},
        {"", 64, ""},
        {"../long.txt", 64, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files->getStringFromFileHead(c.file, c.maxBytes), c.head) << c.file << " " << c.maxBytes;
    }
}

TEST_F(FileUtilsTest, DescramblesHeaderedFiles)
{
    TempDir root;
    hostkit::Bundle::setResourceRoot(root.path());
    // Mode 0 means the body follows the header unchanged. The literal is split because a, b and c
    // are hexadecimal digits and would be taken into the last escape. The length of 7 is 4 header
    // bytes and 3 body bytes, and is needed because of the zeros.
    root.write("plain-mode.bin",
        std::string("\x78\x90\x00\x00"
                    "abc",
            7));
    // A file of four bytes is a header without a body. It comes back as it is and is not turned
    // into an empty result.
    root.write("short.bin", std::string("\x78\x90\x00\x01", 4));
    const std::string body = "The quick brown fox jumps over the lazy dog, twice over.";
    root.write("interleaved.txt", scrambled(body, 1));
    // Mode 7 is neither the plain mode nor the interleaved one, yet the reader has to restore what
    // scramble wrote for it.
    root.write("other-mode.txt", scrambled(body, 7));
    // The smallest body, where there is nothing to interleave.
    root.write("one-byte.bin", scrambled("Z", 1));

    const ByteBuffer plain = files->getDataFromFile("plain-mode.bin");
    // The size is that of the body: 7 bytes less the 4 of the header.
    EXPECT_EQ(plain.getSize(), 3);
    EXPECT_EQ(bytesOf(plain), "abc");
    EXPECT_EQ(bytesOf(files->getDataFromFile("short.bin")), std::string("\x78\x90\x00\x01", 4));
    EXPECT_EQ(bytesOf(files->getDataFromFile("interleaved.txt")), body);
    EXPECT_EQ(files->getStringFromFile("interleaved.txt"), body);
    EXPECT_EQ(files->getStringFromFile("other-mode.txt"), body);
    EXPECT_EQ(bytesOf(files->getDataFromFile("one-byte.bin")), "Z");
    ssize_t size = 0;
    // The raw block is descrambled as well, and size reports the body without its header.
    unsigned char* block = files->getFileData("interleaved.txt", "rb", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), static_cast<size_t>(size)), body);
    std::free(block);
}

TEST(ResourceScrambleTest, InterleaveIsAPermutationForEveryLength)
{
    // Covers lengths 0 to 39, so empty, odd and even bodies are all tried.
    for (size_t length = 0; length < 40; ++length) {
        std::string body;
        for (size_t i = 0; i < length; ++i) {
            // The characters differ at each position, from 'A' to 'g' at most, so a lost, doubled
            // or misplaced byte breaks the comparison.
            body += static_cast<char>('A' + i);
        }
        const std::string stored = scrambled(body, engine::ResourceScramble::kModeInterleave);
        // For bodies of up to 9 bytes, only the round trip is required, not that the stored form
        // looks different.
        if (length > 9) {
            EXPECT_NE(stored.substr(4), body) << length;
        }
        std::string back(length, '\0');
        // unscramble takes the body alone, so the four header bytes are skipped here and the
        // length leaves them out.
        engine::ResourceScramble::unscramble(reinterpret_cast<const unsigned char*>(stored.data()) + 4, length,
            engine::ResourceScramble::kModeInterleave, reinterpret_cast<unsigned char*>(back.data()));
        EXPECT_EQ(back, body) << length;
    }
    ssize_t size = 4;
    unsigned char* nothing = nullptr;
    // A null block comes back as null and leaves size alone, unlike getFileData, which sets it to
    // 0 on failure.
    EXPECT_EQ(FileUtils::unscrambleData(nothing, &size), nullptr);
    EXPECT_EQ(size, 4);
}

// Adds archive helpers to the FileUtils fixture; archives are written to a temporary folder
// outside the resource root.
class ZipFileTest : public FileUtilsTest {
protected:
    // An archive with the given entries (stored deflated).
    std::string makeZip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const std::string path = dir.file(name);
        zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        // ASSERT macros return without a value and so cannot be used in a function that returns a
        // string; hence the EXPECTs in this helper.
        EXPECT_NE(zip, nullptr);
        for (const auto& entry : entries) {
            // Value-initialised, so date and attributes are zero instead of random stack contents.
            zip_fileinfo info{};
            EXPECT_EQ(zipOpenNewFileInZip(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION),
                ZIP_OK);
            EXPECT_EQ(zipWriteInFileInZip(zip, entry.second.data(), static_cast<unsigned>(entry.second.size())),
                ZIP_OK);
            zipCloseFileInZip(zip);
        }
        // Writes the central directory at the end of the file. The archive cannot be read before
        // this call.
        zipClose(zip, nullptr);
        return path;
    }

    // Reads one entry and turns the outcome into text, so that tests need a single comparison.
    // Failure becomes the marker "<null>", which keeps it apart from an empty entry. It also
    // checks that a failed read sets size to 0, and frees the block.
    std::string entry(const std::string& archive, const std::string& name)
    {
        ssize_t size = -1;
        unsigned char* bytes = files->getFileDataFromZip(archive, name, &size);
        if (bytes == nullptr) {
            EXPECT_EQ(size, 0);
            return "<null>";
        }
        std::string text(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
        std::free(bytes);
        return text;
    }

    // Uses stdio and not FileUtils, so the archive's raw bytes arrive without name lookup or
    // descrambling. A file that cannot be opened gives an empty string.
    static std::string readAll(const std::string& path)
    {
        std::string bytes;
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (in == nullptr) {
            return bytes;
        }
        char chunk[4096];
        size_t got = 0;
        // The last chunk is usually short, so just the bytes read are appended; 0 ends the loop.
        while ((got = std::fread(chunk, 1, sizeof(chunk), in)) > 0) {
            bytes.append(chunk, got);
        }
        std::fclose(in);
        return bytes;
    }

    TempDir dir;
};

TEST_F(ZipFileTest, ReadsEntriesByExactName)
{
    // One name of 256 characters goes into the archive and is still refused below, so names of
    // that length count as not found.
    const std::string longName(256, 'n');
    const std::string archive = makeZip("pack.zip",
        {{"data/Level.txt", "level one"}, {"big.bin", std::string(300000, 'x')},
            {"secret.txt", scrambled("hidden words", 1)}, {longName, "long"}});
    EXPECT_EQ(entry(archive, "data/Level.txt"), "level one");
    EXPECT_EQ(entry(archive, "big.bin"), std::string(300000, 'x'));
    // Entries pass through the same descrambling as files, after they have been inflated.
    EXPECT_EQ(entry(archive, "secret.txt"), "hidden words");
    EXPECT_EQ(entry(archive, "data/level.txt"), "<null>");
    EXPECT_EQ(entry(archive, "missing.txt"), "<null>");
    EXPECT_EQ(entry(archive, longName), "<null>");
    EXPECT_EQ(entry("", "data/Level.txt"), "<null>");
    EXPECT_EQ(entry(dir.file("none.zip"), "data/Level.txt"), "<null>");
    // A relative archive name is a resource name: the working directory is not used.
    const ScopedWorkingDir inside(dir.path());
    // The archive exists in the working directory, but the resource root still points at the
    // fixtures.
    EXPECT_EQ(entry("pack.zip", "data/Level.txt"), "<null>");
    // Moving the root is enough for the same name to be found, so the miss just above was not
    // cached.
    hostkit::Bundle::setResourceRoot(dir.path());
    EXPECT_EQ(entry("pack.zip", "data/Level.txt"), "level one");
}

TEST_F(ZipFileTest, CorruptEntryGivesNull)
{
    const std::string archive = makeZip("pack.zip", {{"a.txt", std::string(5000, 'a')}});
    // Corrupted in memory and saved under a second name, which leaves the original archive intact.
    std::string bytes = readAll(archive);
    ASSERT_FALSE(bytes.empty());
    // Flip a byte inside the compressed data (after the 30-byte local header and name).
    bytes[30 + 5 + 4] ^= 0x5a;
    // The changed byte is at offset 39: 30 for the header, 5 for the name "a.txt" and 4 more,
    // which makes it the fifth compressed byte. XOR with a non-zero value is certain to change it.
    const std::string broken = dir.write("broken.zip", bytes);
    EXPECT_EQ(entry(broken, "a.txt"), "<null>");
    // Begins like a local file header but has no central directory, so the archive cannot be
    // opened at all.
    EXPECT_EQ(entry(dir.write("junk.zip", "PK\x03\x04 not really"), "a.txt"), "<null>");
}

// Entries get inflate's output cap, checked against the size the archive declares
// before anything is read or allocated.
TEST_F(ZipFileTest, EntryAboveTheOutputCapIsRefused)
{
    const size_t cap = static_cast<size_t>(engine::InflateUtils::kMaxOutputSize);
    // One byte above the cap is the smallest size that must fail. Zeros deflate well, so the file
    // stays small although the entry is large.
    const std::string archive = makeZip("big.zip", {{"over.bin", std::string(cap + 1, '\0')}, {"small.txt", "ok"}});
    LogCapture log;
    EXPECT_TRUE(entry(archive, "over.bin") == "<null>"); // (no 64 MiB of text when it fails)
    EXPECT_TRUE(log.contains("over.bin"));
    EXPECT_TRUE(log.contains("too large"));
    // The refusal concerns one entry; others in the same archive stay readable.
    EXPECT_EQ(entry(archive, "small.txt"), "ok");

    // A small entry that claims a gigabyte is refused on its claim alone.
    std::string bytes = readAll(makeZip("liar.zip", {{"a.txt", "tiny"}}));
    // Overwrites a four-byte size field at a fixed distance from a header signature. The archive
    // has one entry, so the first match is the right one. A failing ASSERT leaves the lambda, not
    // the whole test.
    const auto setDeclaredSize = [&bytes](const char* signature, size_t field) {
        const size_t header = bytes.find(signature);
        ASSERT_NE(header, std::string::npos);
        const uint32_t size = 1u << 30;
        for (size_t i = 0; i < 4; ++i) {
            // Zip stores numbers with the lowest byte first, so 1 << 30 becomes 00 00 00 40.
            bytes[header + field + i] = static_cast<char>((size >> (8 * i)) & 0xff);
        }
    };
    // The uncompressed size is stored in both headers at different offsets. Both are changed, so
    // that they agree and the claim itself is what gets refused.
    setDeclaredSize("PK\x03\x04", 22); // local header
    setDeclaredSize("PK\x01\x02", 24); // central directory
    const std::string liar = dir.write("liar.zip", bytes);
    // A new capture, so that the "too large" logged for over.bin cannot satisfy the checks below.
    LogCapture claim;
    EXPECT_EQ(entry(liar, "a.txt"), "<null>");
    EXPECT_TRUE(claim.contains("too large"));
    EXPECT_TRUE(claim.contains("1073741824"));
}

#if defined(__SANITIZE_ADDRESS__)
// The allocator's hooks, exported by AddressSanitizer's run-time.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
    void (*onFree)(const volatile void*));
// The free hook receives just a pointer, so the size of the block has to be asked for.
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* pointer);

// Highest number of bytes allocated at once, beyond what was allocated when tracking
// started, while a PeakAllocation lives. The hooks stay installed for the process (they
// cannot be removed) and only count while tracking is on.
class PeakAllocation {
public:
    PeakAllocation()
    {
        // A function-local static runs its initialiser once, so the hooks are not installed again
        // by a second PeakAllocation.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
        EXPECT_TRUE(installed);
        // The counters are reset before tracking is switched on, otherwise allocations counted in
        // between would be wiped out.
        current() = 0;
        peak() = 0;
        tracking() = true;
    }
    ~PeakAllocation() { tracking() = false; }
    // The state is shared by the whole process. The destructor of a copy would stop tracking while
    // the original was still measuring.
    PeakAllocation(const PeakAllocation&) = delete;
    PeakAllocation& operator=(const PeakAllocation&) = delete;

    int64_t bytes() const { return peak(); }

private:
    // The hooks are plain static functions without an object, so their state is static as well. It
    // is atomic because allocations may come from other threads.
    static std::atomic<bool>& tracking()
    {
        static std::atomic<bool> on{false};
        return on;
    }
    static std::atomic<int64_t>& current()
    {
        static std::atomic<int64_t> value{0};
        return value;
    }
    static std::atomic<int64_t>& peak()
    {
        static std::atomic<int64_t> value{0};
        return value;
    }
    static void onMalloc(const volatile void*, size_t size)
    {
        if (!tracking()) {
            return;
        }
        // The sum is taken from the atomic addition itself, so another thread's change cannot slip
        // in between adding and reading.
        const int64_t now = current() += static_cast<int64_t>(size);
        int64_t highest = peak();
        // Raises the peak without a lock. A failed exchange reloads highest with the current peak,
        // and the loop ends once the peak is stored or another thread has recorded one at least as
        // high.
        while (now > highest && !peak().compare_exchange_weak(highest, now)) {
        }
    }
    static void onFree(const volatile void* pointer)
    {
        if (tracking()) {
            // Blocks from before tracking are subtracted too, so the count may fall below zero; it
            // is relative to the start.
            current() -= static_cast<int64_t>(__sanitizer_get_allocated_size(pointer));
        }
    }
};

// The entry is inflated straight into the block handed back: no second full copy.
TEST_F(ZipFileTest, EntryIsReadWithoutASecondCopy)
{
    // 8 MiB, large enough for the entry to dwarf the reader's working buffers.
    const size_t size = 8u << 20;
    const std::string archive = makeZip("pack.zip", {{"level.bin", std::string(size, 'x')}});
    ssize_t got = 0;
    unsigned char* bytes = nullptr;
    int64_t peak = 0;
    {
        // The scope confines tracking to this one call. Building the archive comes before it, and
        // the peak is copied out before tracking ends.
        const PeakAllocation measure;
        bytes = files->getFileDataFromZip(archive, "level.bin", &got);
        peak = measure.bytes();
    }
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(static_cast<size_t>(got), size);
    std::free(bytes);
    // The limit is 10 MiB: 8 for the block and 2 to spare for zip and inflate state. A second full
    // copy would reach 16 MiB.
    EXPECT_LT(peak, static_cast<int64_t>(size + size / 4));
}
#endif

} // namespace
