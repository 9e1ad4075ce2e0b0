/*
 * Runs the texture cache against a temporary folder of small image files and checks what it loads,
 * shares, reports, removes and delivers asynchronously. The fixture writes the files, makes the
 * folder the resource root and gives the cache a Scheduler that moves only when a test steps it.
 * Tests compare pointers, reference counts, the cache's own description and pixels read back by
 * drawing. Asynchronous loads need frames: a test queues requests, then steps until the callbacks
 * have run. Teardown ends the loader before the cache and the Scheduler are released and the
 * folder is deleted.
 */
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "hostkit/Bundle.h"
#include "hostkit/PngWriter.h"
#include "tests/render/render/TextureTestSupport.h"
#include "tests/support/LogCapture.h"

namespace {

using engine::Texture2D;
using engine::TextureCache;
using texturetest::Bytes;
using texturetest::RefPtr;

// A failed ASSERT returns from this helper only, which is why the helper must return void; the
// calling test records the failure and runs on.
void writeFile(const std::string& path, const Bytes& bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// A resource folder of its own, with a fresh cache and Scheduler for each test.
class TextureCacheTest : public texturetest::TextureTest {
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "texture-cache-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so the string must be writable, and
        // its text is the real folder name only after this call. That is why _dir is set
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        // red.png: 2 x 1, red then half-transparent blue.
        ASSERT_TRUE(hostkit::writePng(_dir + "/red.png", 2, 1, {255, 0, 0, 255, 0, 0, 255, 128}));
        ASSERT_TRUE(hostkit::writePng(_dir + "/green.png", 1, 1, {0, 255, 0, 255}));
        writeFile(_dir + "/icon.pvr.txz",
            texturetest::txz(
                texturetest::pvr3(1, 1, texturetest::pvr3Channels("rgba", 8, 8, 8, 8), 1, 0, {1, 2, 3, 4})));
        // Begins like a PNG but ends after seven bytes, so the file is found and then fails to
        // decode. That is a different failure from missing.png, which is never written.
        writeFile(_dir + "/broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
        hostkit::Bundle::setResourceRoot(_dir);
        // Dropped after the root has changed, so that the next use starts with a new instance and
        // no path found in an earlier test's folder can carry over.
        engine::FileUtils::destroyInstance();
        _cache = new TextureCache();
        _scheduler = new engine::Scheduler();
        _cache->setScheduler(_scheduler);
    }

    // The order matters: the loader is ended while the cache and the Scheduler still exist, and
    // the cache goes before the Scheduler it was given. waitForQuit has to accept a cache that
    // never loaded anything asynchronously as well as one whose loader a test has already ended,
    // because tests leave both.
    void TearDown() override
    {
        _cache->waitForQuit();
        _cache->release();
        _scheduler->release();
        // Textures added from an Image also hold a reference in this pool. Clearing it lets them
        // go before the base class tears down.
        engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
        engine::FileUtils::destroyInstance();
        hostkit::Bundle::setResourceRoot("");
        std::error_code error;
        // The overload with an error code does not throw on failure, so the base class teardown
        // below still runs when the folder cannot be removed.
        std::filesystem::remove_all(_dir, error);
        TextureTest::TearDown();
    }

    // Gives the form of the name under which the cache stores a file, for checks that must not
    // depend on relative lookup.
    std::string full(const std::string& name) const { return _dir + "/" + name; }

    // Steps the Scheduler (one frame each) until the condition holds; false after 10 s.
    template <class Condition>
    bool stepUntil(Condition done)
    {
        // A condition that already holds costs no frame. The sleep gives the loader thread real
        // time to work, and 10000 passes of at least 1 ms make up the 10 seconds. The condition is
        // evaluated several times per frame, so it must be harmless to repeat. _frame goes up
        // before the check, so a condition that reads it sees the number of the frame just
        // stepped.
        for (int i = 0; i < 10000 && !done(); ++i) {
            _scheduler->update(1.0f / 60.0f);
            ++_frame;
            if (!done()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return done();
    }

    // The cache keeps this callback scheduled while requests are waiting to be answered, so a
    // false result here means that nothing is left to deliver.
    bool collectorScheduled() const
    {
        return _scheduler->isScheduled(engine::scheduleSelector(&TextureCache::addImageAsyncCallBack), _cache);
    }

    std::string _dir;
    TextureCache* _cache = nullptr;
    engine::Scheduler* _scheduler = nullptr;
    int _frame = 0;
};

// The relative and the full name must reach one entry. The count stays at 1 after three requests
// because loading by file name hands out a borrowed pointer: a caller that wants to keep the
// texture beyond its removal has to retain it.
TEST_F(TextureCacheTest, OneTexturePerFileSharedByEveryCaller)
{
    Texture2D* first = _cache->addImage("red.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(_cache->addImage("red.png"), first);
    EXPECT_EQ(_cache->addImage(full("red.png")), first);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(_cache->getTextureForKey(full("red.png")), first);
    EXPECT_EQ(_cache->getTextureForKey("red.png"), first);
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 1>");
    // Uploaded in the default format, premultiplied as the PNG decoder gives it.
    EXPECT_EQ(first->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);
    EXPECT_TRUE(first->hasPremultipliedAlpha());
    // Turns smoothing off, so that each pixel read back is one texel and not a mix of the red and
    // blue neighbours.
    first->setAliasTexParameters();
    // The file holds blue 255 at alpha 128. Premultiplied, blue becomes 255 * 128 / 255 = 128, so
    // the second pixel reads 0, 0, 128, 128.
    EXPECT_EQ(drawAndRead(first, 2, 1), (Bytes{255, 0, 0, 255, 0, 0, 128, 128}));
}

// AUTO must come out as RGBA8888 for this file. In RGBA4444 the value 128 is kept as 8 and read
// back as 8 * 17 = 136, while 255 is kept as 15 and comes back as 255.
TEST_F(TextureCacheTest, EveryDefaultFormatGetsTheFilePixels)
{
    // red.png premultiplied: red, then blue at half (RGBA4444 keeps n * 17 of 4 bits).
    const struct {
        Texture2D::PixelFormat defaultFormat;
        Texture2D::PixelFormat stored;
        Bytes drawn;
    } cases[] = {
        {Texture2D::PixelFormat::RGBA8888, Texture2D::PixelFormat::RGBA8888, {255, 0, 0, 255, 0, 0, 128, 128}},
        {Texture2D::PixelFormat::AUTO, Texture2D::PixelFormat::RGBA8888, {255, 0, 0, 255, 0, 0, 128, 128}},
        {Texture2D::PixelFormat::RGBA4444, Texture2D::PixelFormat::RGBA4444, {255, 0, 0, 255, 0, 0, 136, 136}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.defaultFormat));
        // Without this, addImage would return the texture cached by the previous case, still in
        // that case's format.
        _cache->removeAllTextures();
        Texture2D::setDefaultAlphaPixelFormat(c.defaultFormat);
        Texture2D* texture = _cache->addImage("red.png");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelFormat(), c.stored);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        texture->setAliasTexParameters();
        EXPECT_EQ(drawAndRead(texture, 2, 1), c.drawn);
    }
}

TEST_F(TextureCacheTest, AnImageInBGRAOrderUploadsAsRGBAOrIsPutBack)
{
    // Uses EXPECT because a failing ASSERT returns without a value, which does not compile in a
    // lambda that returns the image.
    const auto swappedRed = [this] {
        RefPtr<engine::Image> image(new engine::Image());
        image->setPrefersBGRA(true);
        EXPECT_TRUE(image->initWithImageFile(full("red.png")));
        EXPECT_TRUE(image->isSwappedToBGRA());
        return image;
    };
    // Kept in its order for an RGBA8888 texture; a later rectangle is given as RGBA.
    RefPtr<engine::Image> image = swappedRed();
    RefPtr<Texture2D> texture(new Texture2D());
    ASSERT_TRUE(texture->initWithImage(image.get(), Texture2D::PixelFormat::AUTO));
    EXPECT_TRUE(image->isSwappedToBGRA());
    EXPECT_EQ(texture->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    texture->setAliasTexParameters();
    EXPECT_EQ(drawAndRead(texture.get(), 2, 1), (Bytes{255, 0, 0, 255, 0, 0, 128, 128}));
    const Bytes green{0, 255, 0, 255};
    // Replaces only the texel at x = 1, y = 0. The red one at x = 0 must come through unchanged,
    // which the next check shows.
    ASSERT_TRUE(texture->updateWithData(green.data(), 1, 0, 1, 1));
    EXPECT_EQ(drawAndRead(texture.get(), 2, 1), (Bytes{255, 0, 0, 255, 0, 255, 0, 255}));

    // Put back into RGBA order for any other format.
    image = swappedRed();
    texture.reset(new Texture2D());
    ASSERT_TRUE(texture->initWithImage(image.get(), Texture2D::PixelFormat::RGBA4444));
    // The conversion works on the image itself, so after the upload the caller's image is in RGBA
    // order too.
    EXPECT_FALSE(image->isSwappedToBGRA());
    EXPECT_EQ(texture->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    texture->setAliasTexParameters();
    EXPECT_EQ(drawAndRead(texture.get(), 2, 1), (Bytes{255, 0, 0, 255, 0, 0, 136, 136}));
}

TEST_F(TextureCacheTest, SeveralFilesAtOnceGiveWhatEachAloneGives)
{
    Texture2D* cachedBefore = _cache->addImage("green.png");
    ASSERT_NE(cachedBefore, nullptr);
    const std::vector<Texture2D*> textures =
        _cache->addImages({"red.png", "green.png", "missing.png", "red.png", "broken.png", "icon.png", ""});
    ASSERT_EQ(textures.size(), 7u);
    ASSERT_NE(textures[0], nullptr);
    EXPECT_EQ(textures[1], cachedBefore);
    EXPECT_EQ(textures[2], nullptr);
    EXPECT_EQ(textures[3], textures[0]);
    EXPECT_EQ(textures[4], nullptr);
    ASSERT_NE(textures[5], nullptr);
    EXPECT_EQ(textures[6], nullptr);
    // Cached as addImage caches them: once, under the full path, the cache's reference only.
    EXPECT_EQ(_cache->addImage("red.png"), textures[0]);
    EXPECT_EQ(_cache->getTextureForKey(full("icon.pvr.txz")), textures[5]);
    EXPECT_EQ(textures[0]->getReferenceCount(), 1u);
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 3>");
    textures[0]->setAliasTexParameters();
    EXPECT_EQ(drawAndRead(textures[0], 2, 1), (Bytes{255, 0, 0, 255, 0, 0, 128, 128}));
    EXPECT_TRUE(_cache->addImages({}).empty());
}

// Within a batch (batches nest), started files decode beside the caller: asking for one
// waits for it alone; the outermost end uploads the rest. Outside a batch nothing starts.
TEST_F(TextureCacheTest, ABatchDecodesStartedFilesBesideTheCallerAndUploadsAllByItsEnd)
{
    // Had this call started anything, the empty batch that follows would have uploaded it at its
    // end and the count would be 1.
    _cache->startImages({"red.png"});
    _cache->beginImageBatch();
    _cache->endImageBatch();
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 0>");

    // Two beginnings need two ends: the inner end must upload nothing, and only the outer one
    // completes the batch.
    _cache->beginImageBatch();
    _cache->beginImageBatch();
    _cache->startImages({"red.png", "green.png", "missing.png", "red.png", ""});
    _cache->startImages({"icon.png"}, true);
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 0>");
    Texture2D* green = _cache->addImage("green.png");
    ASSERT_NE(green, nullptr);
    const std::vector<Texture2D*> taken = _cache->addImages({"icon.png", "green.png"});
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_NE(taken[0], nullptr);
    EXPECT_EQ(taken[0], _cache->getTextureForKey(full("icon.pvr.txz")));
    EXPECT_EQ(taken[1], green);
    // Only green and icon were asked for. The red file has been started but still waits for the
    // end of the batch, which brings the count to 3.
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 2>");
    _cache->endImageBatch();
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 2>");
    _cache->endImageBatch();
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 3>");

    Texture2D* red = _cache->getTextureForKey(full("red.png"));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(_cache->addImage("red.png"), red);
    EXPECT_EQ(red->getReferenceCount(), 1u);
    EXPECT_EQ(green->getReferenceCount(), 1u);
    red->setAliasTexParameters();
    EXPECT_EQ(drawAndRead(red, 2, 1), (Bytes{255, 0, 0, 255, 0, 0, 128, 128}));
    green->setAliasTexParameters();
    EXPECT_EQ(drawAndRead(green, 1, 1), (Bytes{0, 255, 0, 255}));

    // An end without a beginning changes nothing; removing every texture inside a batch
    // leaves none of its files cached after it either.
    _cache->endImageBatch();
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 3>");
    _cache->removeAllTextures();
    _cache->beginImageBatch();
    _cache->startImages({"red.png", "green.png"});
    _cache->removeAllTextures();
    _cache->endImageBatch();
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 0>");
}

// A file of a batch that cannot be decoded is reported once, gives null to whoever asks
// for it and is not cached, so a later request tries it again.
TEST_F(TextureCacheTest, ABatchFileThatCannotBeDecodedIsReportedOnceAndNotCached)
{
    // Counts the captured log lines that name the broken file. The total keeps growing through the
    // test, so each check below expects the earlier reports plus the new ones.
    const auto reports = [] {
        int count = 0;
        for (const std::string& line : testsupport::LogCapture::lines()) {
            count += line.find("broken.png") != std::string::npos ? 1 : 0;
        }
        return count;
    };
    testsupport::LogCapture log;
    _cache->beginImageBatch();
    _cache->startImages({"broken.png", "red.png"});
    // Asking inside the batch and then ending it must give one report together, not one each.
    EXPECT_EQ(_cache->addImage("broken.png"), nullptr);
    _cache->endImageBatch();
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(_cache->getTextureForKey("broken.png"), nullptr);
    EXPECT_NE(_cache->getTextureForKey("red.png"), nullptr);

    _cache->beginImageBatch();
    _cache->startImages({"broken.png"});
    _cache->endImageBatch();
    EXPECT_EQ(reports(), 2);
    // The failure is not remembered: this plain request tries the file again and adds the third
    // report, after one from each batch.
    EXPECT_EQ(_cache->addImage("broken.png"), nullptr);
    EXPECT_EQ(reports(), 3);
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 1>");

    // Several at once, the broken one named twice: still one report.
    const std::vector<Texture2D*> textures = _cache->addImages({"broken.png", "green.png", "broken.png"});
    EXPECT_EQ(textures, (std::vector<Texture2D*>{nullptr, _cache->getTextureForKey("green.png"), nullptr}));
    EXPECT_EQ(reports(), 4);
}

// Files decoded ahead are uploaded only when asked for, with the pixels a plain load
// gives; what nothing asked for is dropped uncached, and a batch or a later request
// does not decode a file twice.
TEST_F(TextureCacheTest, FilesDecodedAheadUploadWhenAskedAndTheRestAreDropped)
{
    testsupport::LogCapture log;
    Texture2D* green = _cache->addImage("green.png");
    ASSERT_NE(green, nullptr);
    _cache->decodeAhead({"red.png", "icon.png", "green.png", "missing.png", "red.png", "broken.png"});
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 1>") << "nothing uploads unasked";
    const auto mentions = [](const std::string& name) {
        return std::count_if(testsupport::LogCapture::lines().begin(), testsupport::LogCapture::lines().end(),
            [&name](const std::string& line) { return line.find(name) != std::string::npos; });
    };
    EXPECT_EQ(mentions("missing.png"), 1) << "a file not in the bundle is said once";

    Texture2D* red = _cache->addImage("red.png");
    ASSERT_NE(red, nullptr);
    red->setAliasTexParameters();
    EXPECT_EQ(drawAndRead(red, 2, 1), (Bytes{255, 0, 0, 255, 0, 0, 128, 128}));
    EXPECT_EQ(_cache->addImage("broken.png"), nullptr);
    EXPECT_EQ(mentions("broken.png"), 1) << "a file that cannot be decoded is reported once";
    // A batch started after takes the file from the decode ahead.
    _cache->beginImageBatch();
    _cache->startImages({"red.png", "green.png"});
    _cache->endImageBatch();
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 2>");

    // Only the icon is left over: red was taken by addImage, green was cached beforehand, and the
    // broken file gave no pixels. It is named by the file really found, not by the name asked for.
    // A second drop has nothing more to return.
    EXPECT_EQ(_cache->dropDecodedAhead(), std::vector<std::string>{full("icon.pvr.txz")});
    EXPECT_EQ(_cache->getTextureForKey(full("icon.pvr.txz")), nullptr);
    EXPECT_TRUE(_cache->dropDecodedAhead().empty());
    // Dropped, a file loads as before.
    Texture2D* icon = _cache->addImage("icon.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(_cache->getTextureForKey(full("icon.pvr.txz")), icon);
    EXPECT_EQ(mentions("broken.png"), 1);
}

// The texture is stored under the path of the file really loaded, so icon.png, icon.jpg and
// icon.PNG all lead to the single entry for icon.pvr.txz.
TEST_F(TextureCacheTest, MissingImagesAreLookedForAsCompressedStandIns)
{
    Texture2D* icon = _cache->addImage("icon.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(_cache->getTextureForKey(full("icon.pvr.txz")), icon);
    EXPECT_EQ(_cache->addImage("icon.png"), icon);
    EXPECT_EQ(_cache->addImage("icon.jpg"), icon);
    EXPECT_EQ(_cache->addImage("icon.PNG"), icon);
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 1>");

    // Only the first of ".png", ".jpg", ".PNG" is replaced, wherever it stands.
    writeFile(full("b.pvr.txz.jpg"),
        texturetest::txz(texturetest::pvr3(1, 1, texturetest::pvr3Channels("rgba", 8, 8, 8, 8), 1, 0, {1, 2, 3, 4})));
    // The .png in the middle is the part replaced, which turns b.png.jpg into b.pvr.txz.jpg; the
    // .jpg at the end stays.
    Texture2D* twice = _cache->addImage("b.png.jpg");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(_cache->getTextureForKey(full("b.pvr.txz.jpg")), twice);

    // Matching is by exact case and .JPG is not among the endings replaced, so this gives null
    // even though icon.pvr.txz exists.
    EXPECT_EQ(_cache->addImage("icon.JPG"), nullptr);
    EXPECT_EQ(_cache->addImage("photo.JPG"), nullptr);
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 2>");
}

// Covers a file that is not found, one that is found but cannot be decoded, and an empty name.
// None may leave an entry behind, or later requests would be given the failure from the cache.
TEST_F(TextureCacheTest, FilesThatCannotBeLoadedGiveNullAndAreNotCached)
{
    EXPECT_EQ(_cache->addImage("nothing.png"), nullptr);
    EXPECT_EQ(_cache->addImage("broken.png"), nullptr);
    EXPECT_EQ(_cache->addImage(""), nullptr);
    EXPECT_EQ(_cache->getTextureForKey("broken.png"), nullptr);
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, ImagesAreCachedUnderTheCallersKey)
{
    RefPtr<engine::Image> image(new engine::Image());
    const Bytes pixel{9, 8, 7, 255};
    ASSERT_TRUE(image->initWithRawData(pixel.data(), 4, 1, 1, 8));
    Texture2D* texture = _cache->addImage(image.get(), "/eng_fps_images");
    ASSERT_NE(texture, nullptr);
    // One reference for the cache, one for this frame's pool.
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    // A null image is accepted here because the key is already cached and the stored texture is
    // returned without needing the image.
    EXPECT_EQ(_cache->addImage(nullptr, "/eng_fps_images"), texture);
    EXPECT_EQ(_cache->getTextureForKey("/eng_fps_images"), texture);

    // An image that cannot be uploaded leaves nothing behind.
    engine::Image empty;
    EXPECT_EQ(_cache->addImage(&empty, "empty"), nullptr);
    EXPECT_EQ(_cache->getTextureForKey("empty"), nullptr);
}

TEST_F(TextureCacheTest, RemovalByKeyByTextureAndOfUnusedTextures)
{
    Texture2D* red = _cache->addImage("red.png");
    Texture2D* green = _cache->addImage("green.png");
    Texture2D* icon = _cache->addImage("icon.png");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(green, nullptr);
    ASSERT_NE(icon, nullptr);

    red->retain(); // a sprite still holds it
    // Drops the textures that only the cache holds, those with a count of 1. Red has 2 and stays.
    // The green and icon pointers must not be used from here on, so the checks below go by key.
    _cache->removeUnusedTextures();
    EXPECT_EQ(_cache->getTextureForKey("red.png"), red);
    EXPECT_EQ(_cache->getTextureForKey("green.png"), nullptr);
    EXPECT_EQ(_cache->getTextureForKey("icon.pvr.txz"), nullptr);
    EXPECT_EQ(red->getReferenceCount(), 2u);

    _cache->removeTextureForKey("red.png"); // relative name, stored under the full path
    EXPECT_EQ(_cache->getTextureForKey("red.png"), nullptr);
    // Removal gives up only the cache's reference. The one taken by retain keeps the pointer valid
    // until the release below.
    EXPECT_EQ(red->getReferenceCount(), 1u);
    red->release();

    Texture2D* again = _cache->addImage("green.png");
    ASSERT_NE(again, nullptr);
    _cache->removeTexture(again);
    // A null texture and an unknown key must both be accepted and change nothing.
    _cache->removeTexture(nullptr);
    _cache->removeTextureForKey("never.png");
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 0>");

    ASSERT_NE(_cache->addImage("red.png"), nullptr);
    ASSERT_NE(_cache->addImage("green.png"), nullptr);
    _cache->removeAllTextures();
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 0>");
}

// The GL storage of a texture the cache alone held goes to the next upload of the same
// size and format, which shows its own pixels; a texture still held elsewhere keeps its
// storage, and an upload of another size takes fresh storage.
TEST_F(TextureCacheTest, RemovedTexturesLendTheirStorageToUploadsOfTheSameSize)
{
    ASSERT_TRUE(hostkit::writePng(full("blue.png"), 2, 1, {0, 0, 255, 255, 255, 255, 0, 255}));
    const Bytes bluePixels{0, 0, 255, 255, 255, 255, 0, 255};
    Texture2D* red = _cache->addImage("red.png");
    ASSERT_NE(red, nullptr);
    // Read before the removal, since the red pointer is no longer valid after it.
    const GLuint redStorage = red->getName();
    _cache->removeAllTextures();
    Texture2D* blue = _cache->addImage("blue.png");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->getName(), redStorage);
    blue->setAliasTexParameters();
    EXPECT_EQ(drawAndRead(blue, 2, 1), bluePixels);

    blue->retain(); // a sprite still draws it
    _cache->removeTexture(blue);
    Texture2D* redAgain = _cache->addImage("red.png");
    ASSERT_NE(redAgain, nullptr);
    // Both images are 2 x 1, but blue is still held outside the cache. Sharing its storage would
    // paint red over what the sprite draws, so a different name is required.
    EXPECT_NE(redAgain->getName(), blue->getName());
    EXPECT_EQ(drawAndRead(blue, 2, 1), bluePixels);
    blue->release();

    const GLuint redAgainStorage = redAgain->getName();
    _cache->removeTexture(redAgain);
    Texture2D* green = _cache->addImage("green.png");
    ASSERT_NE(green, nullptr);
    // The free storage is 2 x 1 and green is 1 x 1, so it does not fit and stays free. The next 2
    // x 1 upload, blueAgain, then takes it.
    EXPECT_NE(green->getName(), redAgainStorage);
    green->setAliasTexParameters();
    EXPECT_EQ(drawAndRead(green, 1, 1), (Bytes{0, 255, 0, 255}));
    Texture2D* blueAgain = _cache->addImage("blue.png");
    ASSERT_NE(blueAgain, nullptr);
    EXPECT_EQ(blueAgain->getName(), redAgainStorage);
    blueAgain->setAliasTexParameters();
    EXPECT_EQ(drawAndRead(blueAgain, 2, 1), bluePixels);
}

TEST_F(TextureCacheTest, MemoryReportListsEachTextureAndTheTotal)
{
    RefPtr<engine::Image> image(new engine::Image());
    const Bytes pixels(256 * 256 * 4, 0x40);
    ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 256, 256, 8));
    Texture2D* texture = _cache->addImage(image.get(), "big");
    ASSERT_NE(texture, nullptr);
    // Releases the pool's reference first; otherwise the report would show rc=2. The size follows
    // from 256 * 256 * 4 = 262144 bytes, which is 256 KB or 0.25 MB.
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    const std::string expected = "\"big\" rc=1 id=" + std::to_string(texture->getName())
        + " 256 x 256 @ 32 bpp => 256 KB\n"
          "TextureCache dumpDebugInfo: 1 textures, for 256 KB (0.25 MB)\n";
    EXPECT_EQ(_cache->getCachedTextureInfo(), expected);
}

// The callback runs inside addImageAsync, before it returns, so nothing is queued and no frame is
// needed.
TEST_F(TextureCacheTest, AsyncLoadOfACachedFileCallsBackAtOnce)
{
    Texture2D* red = _cache->addImage("red.png");
    ASSERT_NE(red, nullptr);
    Texture2D* received = nullptr;
    _cache->addImageAsync("red.png", [&](Texture2D* texture) { received = texture; });
    EXPECT_EQ(received, red);
    EXPECT_FALSE(collectorScheduled());
}

TEST_F(TextureCacheTest, AsyncRequestsForOneFileAreAnsweredInOrderOnePerFrame)
{
    std::vector<std::pair<int, Texture2D*>> calls;
    _cache->addImageAsync("red.png", [&](Texture2D* texture) { calls.emplace_back(1, texture); });
    _cache->addImageAsync("red.png", [&](Texture2D* texture) { calls.emplace_back(2, texture); });
    _cache->addImageAsync("green.png", [&](Texture2D* texture) { calls.emplace_back(3, texture); });
    // Even if the loader has already finished a file, its callback waits for the Scheduler and
    // does not run inside addImageAsync.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(collectorScheduled());

    std::vector<int> frames;
    ASSERT_TRUE(stepUntil([&] {
        // Stamps each new callback with the current frame number. Answers in frames 3, 4 and 6
        // would give those three numbers, while two answers in frame 4 would give it twice and
        // fail the strict comparisons below.
        while (frames.size() < calls.size()) {
            frames.push_back(_frame);
        }
        return calls.size() == 3;
    }));
    EXPECT_EQ(calls[0].first, 1);
    EXPECT_EQ(calls[1].first, 2);
    EXPECT_EQ(calls[2].first, 3);
    ASSERT_NE(calls[0].second, nullptr);
    EXPECT_EQ(calls[1].second, calls[0].second);
    EXPECT_EQ(_cache->getTextureForKey("red.png"), calls[0].second);
    EXPECT_EQ(_cache->getTextureForKey("green.png"), calls[2].second);
    EXPECT_NE(calls[2].second, calls[0].second);
    // Never two textures in one frame.
    EXPECT_LT(frames[0], frames[1]);
    EXPECT_LT(frames[1], frames[2]);
    EXPECT_FALSE(collectorScheduled());
}

// Failures go through the same queue and still call back, so a caller that counts its answers is
// not left waiting.
TEST_F(TextureCacheTest, AsyncRequestThatCannotBeDecodedCompletesWithNull)
{
    std::vector<Texture2D*> received;
    _cache->addImageAsync("broken.png", [&](Texture2D* texture) { received.push_back(texture); });
    _cache->addImageAsync("missing.png", [&](Texture2D* texture) { received.push_back(texture); });
    ASSERT_TRUE(stepUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0], nullptr);
    EXPECT_EQ(received[1], nullptr);
    EXPECT_FALSE(collectorScheduled());
    EXPECT_EQ(_cache->description(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, UnboundCallbacksAreSkippedButTheTextureIsStillMade)
{
    int redCalls = 0;
    int greenCalls = 0;
    _cache->addImageAsync("red.png", [&](Texture2D*) { ++redCalls; });
    _cache->addImageAsync("green.png", [&](Texture2D*) { ++greenCalls; });
    // Once the loader has ended, both requests wait in the loaded queue.
    _cache->waitForQuit();
    _cache->unbindImageAsync("red.png");
    // Waits for the collector and not for a number of calls, because a request without a callback
    // is completed with nothing to count.
    ASSERT_TRUE(stepUntil([&] { return !collectorScheduled(); }));
    EXPECT_EQ(redCalls, 0);
    EXPECT_EQ(greenCalls, 1);
    EXPECT_NE(_cache->getTextureForKey("red.png"), nullptr);

    // No more asynchronous requests after the loader ended: answered with null at once.
    bool refused = false;
    // This file is not cached, so the request would need the loader that has ended. It must be
    // answered instead of being queued where nothing would take it up.
    _cache->addImageAsync("icon.pvr.txz", [&](Texture2D* texture) { refused = texture == nullptr; });
    EXPECT_TRUE(refused);
}

// Unbinding removes the callbacks, not the work: the collector still runs through the queue and
// caches the textures.
TEST_F(TextureCacheTest, UnbindAllSkipsEveryFinishedRequest)
{
    int calls = 0;
    _cache->addImageAsync("red.png", [&](Texture2D*) { ++calls; });
    _cache->addImageAsync("green.png", [&](Texture2D*) { ++calls; });
    _cache->waitForQuit();
    _cache->unbindAllImageAsync();
    ASSERT_TRUE(stepUntil([&] { return !collectorScheduled(); }));
    EXPECT_EQ(calls, 0);
    EXPECT_NE(_cache->getTextureForKey("green.png"), nullptr);
}

// No frame is stepped, so both requests are still open at the release. The cache must end its
// loader and take its collector off the Scheduler itself, or a later frame would call into a
// destroyed object.
TEST_F(TextureCacheTest, CacheReleasedWithRequestsInFlightEndsItsLoaderCleanly)
{
    _cache->addImageAsync("red.png", [](Texture2D*) {});
    _cache->addImageAsync("green.png", [](Texture2D*) {});
    _cache->release();
    EXPECT_FALSE(_scheduler->isScheduled(engine::scheduleSelector(&TextureCache::addImageAsyncCallBack), _cache));
    // Teardown quits and releases whatever _cache points to, so it needs a live cache here.
    _cache = new TextureCache();
}

// Without a Scheduler no frame could ever deliver the result, so the request is answered with null
// before the call returns.
TEST_F(TextureCacheTest, AsyncLoadWithoutAScheduler)
{
    _cache->setScheduler(nullptr);
    bool answered = false;
    _cache->addImageAsync("red.png", [&](Texture2D* texture) { answered = texture == nullptr; });
    EXPECT_TRUE(answered);
}

// Works on the shared instance and so needs no fixture. The second destroyInstance finds nothing
// to destroy and must do no harm.
TEST(TextureCacheInstance, IsSharedUntilDestroyed)
{
    TextureCache* cache = TextureCache::getInstance();
    EXPECT_EQ(TextureCache::getInstance(), cache);
    TextureCache::destroyInstance();
    TextureCache::destroyInstance();
}

} // namespace
