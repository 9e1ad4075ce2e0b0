// Binary armature files register the records of their JSON twins.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/editor-data/SpriteDisplayData.h"
#include "tests/support/LayoutBinaryWriter.h"
#include "tests/unit/editor-data/ArmatureReaderFixture.h"

namespace {

using armaturetest::ArmatureReaderFixture;

// Keys in the order the binary form reads by position: an armature's version, name and
// bones are its children 1 to 3, a display's name and kind its children 0 and 1.
const char kTwin[] = R"({"content_scale": 2,
"armature_data": [{"kind": "armature", "version": 1.1, "name": "hero", "bone_data": [
    {"name": "body", "x": 3, "y": -4, "z": 2, "kX": 0.5, "kY": -0.5, "cX": 1.5, "cY": 0.5,
     "color": {"a": 128, "r": 10, "g": 20, "b": 30},
     "display_data": [
        {"name": "body.png", "displayType": 0, "skin_data": [{"x": 1, "y": 2, "cX": 3, "cY": 4, "kX": 5, "kY": 6}]},
        {"name": "hat", "displayType": 1},
        {"name": "", "displayType": 2, "plist": "fx/smoke.plist"},
        {"name": "odd", "displayType": 7}]},
    {"name": "arm", "parent": "body", "display_data": []}]}],
"animation_data": [{"name": "hero", "mov_data": [
    {"name": "walk", "dr": 20, "to": 3, "drTW": 18, "lp": false, "sc": 0.5, "twE": 2, "mov_bone_data": [
        {"name": "body", "dl": 0.25, "frame_data": [
            {"x": 1, "y": 2, "kX": 0.1, "fi": 0, "dI": 1, "twE": -1, "twEP": [0.1, 0.2, 0.3, 0.4],
             "bd_src": 1, "bd_dst": 771, "evt": "step", "tweenFrame": false},
            {"x": 5, "fi": 10, "color": {"a": 255, "r": 1, "g": 2, "b": 3}},
            {"fi": 20}]},
        {"name": "arm", "frame_data": [{"fi": 0, "dI": -1}]}]},
    {"name": "idle", "dr": 1, "mov_bone_data": []}]}],
"texture_data": [{"name": "body.png", "width": 40, "height": 30, "pX": 0.5, "pY": 0.25,
    "contour_data": [{"vertex": [{"x": 0, "y": 0}, {"x": 1, "y": 0}, {"x": 1, "y": 1}]}]}],
"config_file_path": []})";

// Collects the keys of any map of pairs and sorts them, so that a description does not depend on
// the map's own iteration order.
template <class Map>
std::vector<std::string> sortedKeys(const Map& map)
{
    std::vector<std::string> keys;
    for (const auto& entry : map) {
        keys.push_back(entry.first);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Appends to the current line without ending it, so callers can put a pose after other fields and
// close the line themselves. The colour flag is written only when set, which separates a record
// with its own colour from one that merely holds the same values.
void describePose(const editor::BaseData& pose, std::ostringstream& out)
{
    out << " pose " << pose.x << "," << pose.y << " z" << pose.zOrder << " skew " << pose.skewX << ","
        << pose.skewY << " scale " << pose.scaleX << "," << pose.scaleY << " argb " << pose.a << "," << pose.r << ","
        << pose.g << "," << pose.b << (pose.isUseColorInfo ? " coloured" : "");
}

// Every record the manager holds, in a stable order.
std::string describeRegistered(editor::ArmatureDataManager* manager)
{
    // Only map keys are sorted. Displays, frames and contours are written in list order, so a
    // reader that reordered them would produce a different description. Floats go through default
    // stream formatting, six significant digits, so smaller differences do not show.
    std::ostringstream out;
    for (const std::string& name : sortedKeys(manager->getArmatureDatas())) {
        const editor::ArmatureData* armature = manager->getArmatureData(name);
        out << "armature " << name << " v" << armature->dataVersion << "\n";
        for (const std::string& boneName : sortedKeys(armature->boneDataDic)) {
            const editor::BoneData* bone = armature->getBoneData(boneName);
            out << " bone " << bone->name << " parent " << bone->parentName;
            describePose(*bone, out);
            out << "\n";
            for (const editor::DisplayData* display : bone->displayDataList) {
                out << "  display " << static_cast<int>(display->displayType) << " " << display->displayName;
                // Only sprite displays carry skin data; for the other kinds the cast gives null
                // and the line ends after the name.
                if (const auto* sprite = dynamic_cast<const editor::SpriteDisplayData*>(display)) {
                    describePose(sprite->skinData, out);
                }
                out << "\n";
            }
        }
    }
    for (const std::string& name : sortedKeys(manager->getAnimationDatas())) {
        const editor::AnimationData* animation = manager->getAnimationData(name);
        for (const std::string& movementName : sortedKeys(animation->movementDataDic)) {
            const editor::MovementData* movement = animation->getMovement(movementName);
            out << "movement " << movement->name << " dr" << movement->duration << " to" << movement->durationTo
                << " tw" << movement->durationTween << " loop" << movement->loop << " sc" << movement->scale
                << " twE" << movement->tweenEasing << "\n";
            for (const std::string& trackName : sortedKeys(movement->movBoneDataDic)) {
                const editor::MovementBoneData* track = movement->getMovementBoneData(trackName);
                out << " track " << track->name << " dl" << track->delay << " duration " << track->duration << "\n";
                // The parameter list's size and the stored count are both written, as "4/4" for a
                // frame with four, so that a reader filling one but not the other is noticed.
                for (const editor::FrameData* frame : track->frameList) {
                    out << "  frame " << frame->frameID << " dr" << frame->duration << " dI" << frame->displayIndex
                        << " twE" << frame->tweenEasing << " params " << frame->easingParams.size() << "/"
                        << frame->easingParamNumber << " blend " << frame->blendFunc.src << ","
                        << frame->blendFunc.dst << " tween" << frame->isTween << " evt " << frame->strEvent;
                    describePose(*frame, out);
                    out << "\n";
                }
            }
        }
    }
    for (const std::string& name : sortedKeys(manager->getTextureDatas())) {
        const editor::TextureData* texture = manager->getTextureData(name);
        out << "texture " << name << " " << texture->width << "x" << texture->height << " pivot " << texture->pivotX
            << "," << texture->pivotY;
        // The vertices of a contour follow its word on the same line, so one line holds the whole
        // texture.
        for (const editor::ContourData* contour : texture->contourDataList) {
            out << " contour";
            for (const engine::Vec2& vertex : contour->vertexList) {
                out << " " << vertex.x << "," << vertex.y;
            }
        }
        out << "\n";
    }
    return out.str();
}

// Whether two description lines say the same, numbers within a float's rounding
// (the forms convert degrees from text by different roads).
bool sameLine(const std::string& left, const std::string& right)
{
    // Compares word by word. Equal words pass at once, and only words that differ are split at
    // commas and compared as numbers. For example "0.5,1" matches "0.500001,1", while "0.5"
    // against "0.5,1" fails on the number of parts.
    std::istringstream a(left);
    std::istringstream b(right);
    std::string x;
    std::string y;
    while (a >> x) {
        if (!(b >> y)) {
            return false;
        }
        if (x == y) {
            continue;
        }
        std::istringstream xs(x);
        std::istringstream ys(y);
        std::string xpart;
        std::string ypart;
        while (std::getline(xs, xpart, ',')) {
            if (!std::getline(ys, ypart, ',')) {
                return false;
            }
            char* xend = nullptr;
            char* yend = nullptr;
            const double xv = std::strtod(xpart.c_str(), &xend);
            const double yv = std::strtod(ypart.c_str(), &yend);
            // A part has to be a number to its very end, so labelled words such as "dr20" or "z2"
            // must match exactly and only bare values get the tolerance. That is 1e-5 for values
            // up to 1 in size and grows with larger ones: 0.002 at 200.
            if (*xend != '\0' || *yend != '\0' || std::fabs(xv - yv) > 1e-5 * std::max(1.0, std::fabs(yv))) {
                return false;
            }
        }
        // The left word has run out of parts, so a part remaining on the right means the lengths
        // differ.
        if (std::getline(ys, ypart, ',')) {
            return false;
        }
    }
    // The loop ends with the left line, so any word still waiting on the right makes the lines
    // unequal.
    return !(b >> y);
}

// The first line where two long descriptions part, rather than both whole.
void expectSameLines(const std::string& actual, const std::string& expected)
{
    std::istringstream a(actual);
    std::istringstream e(expected);
    std::string left;
    std::string right;
    // Stops at the first differing line, because after one extra or absent record the following
    // lines would all be shifted and reported too.
    for (int line = 1; std::getline(e, right); ++line) {
        if (!std::getline(a, left) || !sameLine(left, right)) {
            EXPECT_EQ(left, right) << "line " << line;
            return;
        }
    }
    // The loop counts by the expected text, so surplus lines in the actual text are only caught
    // here.
    EXPECT_FALSE(std::getline(a, left)) << "more lines than expected: " << left;
}

// A whole file; empty when it cannot be read.
std::string readText(const std::string& path)
{
    // Binary mode keeps the bytes as they are on platforms that translate line endings, which
    // would corrupt a binary twin.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string binaryOf(const std::string& json, bool compressed = false)
{
    const std::vector<unsigned char> bytes = testsupport::layoutBinaryFromJson(json, compressed);
    // Built from the byte range and not from a C string, so zero bytes inside the document do not
    // cut it short.
    return std::string(bytes.begin(), bytes.end());
}

class ArmatureBinaryReaderTest : public ArmatureReaderFixture {
protected:
    // Encodes the JSON text and gives the bytes straight to the reader, with no file involved.
    // Only the file name in the context is set here; its other fields keep what the fixture or the
    // test put there.
    bool decodeBinary(const std::string& json, bool compressed = false)
    {
        context.fileName = "anim/test.csb";
        return reader()->addDataFromBinaryCache(binaryOf(json, compressed), context);
    }
};

TEST_F(ArmatureBinaryReaderTest, BinaryAndJsonTwinsRegisterTheSameRecords)
{
    // The JSON reader's result is the reference, so this test shows that the two forms agree and
    // not that either is right by itself.
    ASSERT_TRUE(decode(kTwin));
    const std::string fromJson = describeRegistered(manager());
    // Two empty descriptions would also be equal. Finding frame 10 proves that the records were
    // read down to the key frames before anything is compared.
    ASSERT_NE(fromJson.find("frame 10"), std::string::npos) << fromJson;
    for (const bool compressed : {false, true}) {
        // The manager has to be emptied before each round, or the records of the previous read
        // would still be there and the comparison would pass without the binary reader doing
        // anything. The context is made anew for the same reason.
        editor::ArmatureDataManager::destroyInstance();
        context = editor::ArmatureFileContext();
        context.basePath = "anim/";
        ASSERT_TRUE(decodeBinary(kTwin, compressed));
        EXPECT_EQ(describeRegistered(manager()), fromJson) << (compressed ? "compressed" : "stored");
    }
}

TEST_F(ArmatureBinaryReaderTest, OldTracksCountFramesFromDurationsAndClose)
{
    // At version 0.2 the frames carry durations and no index, so each index is the sum of the
    // durations before it: 0, then 4, then 4 + 6 = 10. The skews 3 and -3 lie 6 radians apart,
    // more than half a turn, so the first becomes 3 - 6.283 = -3.283, only 0.283 from the second.
    ASSERT_TRUE(decodeBinary(R"({"armature_data": [{"kind": "armature", "version": 0.2, "name": "a"}],
        "animation_data": [{"name": "a", "mov_data": [{"name": "m", "dr": 10, "mov_bone_data": [
            {"name": "b", "frame_data": [{"dr": 4, "kX": 3}, {"dr": 6, "kX": -3}, {"kX": 0}]}]}]}]})"));
    editor::MovementBoneData* bone = track("a", "m", "b");
    ASSERT_NE(bone, nullptr);
    // 4 + 6 + 1 (an absent duration is 1), then the closing frame at the track's duration.
    EXPECT_EQ(frameIds(bone), (std::vector<int>{0, 4, 10, 11}));
    // The track's length comes from its own frames, 4 + 6 + 1 = 11, and not from the movement's
    // "dr" of 10.
    EXPECT_EQ(bone->duration, 11);
    // Unwrapped: the first frame moved a turn towards the second.
    EXPECT_NEAR(bone->frameList.at(0)->skewX, 3.0f - 2.0f * 3.14159265f, 1e-4f);
}

TEST_F(ArmatureBinaryReaderTest, DisplaysWithoutTheirKindAndRootsThatAreNoObjectYieldNothing)
{
    // The first display has its two keys in reverse order. The binary form is read by position, so
    // the name stands where the kind is expected and that display is dropped, while the one after
    // it is still read. The same text would be harmless in JSON, where keys are looked up by name.
    ASSERT_TRUE(decodeBinary(R"({"armature_data": [{"kind": "armature", "version": 1.1, "name": "a", "bone_data": [
        {"name": "b", "display_data": [{"displayType": 0, "name": "swapped"}, {"name": "ok.png", "displayType": 0}]}]}]})"));
    const editor::BoneData* bone = manager()->getArmatureData("a")->getBoneData("b");
    ASSERT_EQ(bone->displayDataList.size(), 1u);
    EXPECT_EQ(bone->displayDataList.at(0)->displayName, "ok.png");
    EXPECT_TRUE(log.contains("without its \"displayType\""));

    // A document whose root is an array: nothing is read.
    std::string arrayRoot = binaryOf(R"({"a": 1})");
    // The root node is the first entry of the node table, whose offset past the header is read
    // from the header itself. One byte of that offset is enough for a document this small, and the
    // unsigned cast keeps values from 128 up from turning negative.
    const size_t root = testsupport::LayoutBinaryHeader::kSize
        + static_cast<unsigned char>(arrayRoot[testsupport::LayoutBinaryHeader::kNodeTable]);
    // Both bytes of the 16-bit type are overwritten, since -1 is 0xFFFF; changing one alone would
    // give a different type.
    arrayRoot[root] = '\xFF'; // object type -1: an array
    arrayRoot[root + 1] = '\xFF';
    // Here the call itself returns false, unlike the dropped display above, where the rest of the
    // document was still registered.
    EXPECT_FALSE(reader()->addDataFromBinaryCache(arrayRoot, context));
    EXPECT_TRUE(log.contains("root is not an object"));
}

TEST_F(ArmatureBinaryReaderTest, CsbFilesAreReadOnceAndMalformedOnesAreNotRemembered)
{
    // Goes through a real file this time, so reading by path, unpacking and the record of loaded
    // files are covered together.
    writeFile("anim/hero.csb", binaryOf(kTwin, true));
    reader()->addDataFromFile("anim/hero.csb");
    ASSERT_NE(manager()->getArmatureData("hero"), nullptr);
    EXPECT_TRUE(reader()->isFileLoaded("anim/hero.csb"));
    EXPECT_NE(manager()->getTextureData("body.png"), nullptr);

    std::string broken = binaryOf(kTwin);
    // Half of a valid document still begins with a proper header, so the reader has to notice that
    // the contents end too early.
    broken.resize(broken.size() / 2);
    writeFile("anim/broken.csb", broken);
    reader()->addDataFromFile("anim/broken.csb");
    // A file that failed is not marked as loaded, so the mark can be relied on to mean that its
    // records were registered.
    EXPECT_FALSE(reader()->isFileLoaded("anim/broken.csb"));
    EXPECT_TRUE(log.contains("anim/broken.csb: not a binary editor document"));
}

} // namespace

// The bundle build writes a binary twin of every armature (bundle-binary/ beside the
// bundle): each registers exactly the records of its JSON file.
TEST_F(ArmatureBinaryReaderTest, TheBundleArmaturesBinaryTwinsRegisterTheirJsonRecords)
{
    // The build must define this macro as a string literal holding the bundle's resource folder;
    // the binary twins are looked for in a folder beside it.
    const std::string bundle = ENGINE_BUNDLE_RESOURCES;
    const std::string binary = bundle + "/../bundle-binary/";
    int compared = 0;
    for (const char* name : {"dbaoxiang", "dhuoguo_02", "dqita", "fengmianxin", "rwdongzuo"}) {
        SCOPED_TRACE(name);
        const std::string json = readText(bundle + "/animation/" + name + ".ExportJson");
        const std::string twin = readText(binary + "animation/" + name + ".csb");
        // An unreadable file comes back as empty text, so these checks stop at the real cause
        // instead of a confusing decode failure later on.
        ASSERT_FALSE(json.empty());
        ASSERT_FALSE(twin.empty());
        // Emptied before both reads of each armature: here, so that the armatures of earlier
        // rounds are not described again, and once more before the binary read, so that the JSON
        // records cannot stand in for it.
        editor::ArmatureDataManager::destroyInstance();
        context = editor::ArmatureFileContext();
        context.basePath = "animation/";
        context.fileName = std::string("animation/") + name + ".ExportJson";
        ASSERT_TRUE(reader()->addDataFromJsonCache(json, context));
        const std::string fromJson = describeRegistered(manager());
        // Guards against comparing two empty descriptions, which would count as a match.
        ASSERT_NE(fromJson.find("armature "), std::string::npos);
        editor::ArmatureDataManager::destroyInstance();
        context = editor::ArmatureFileContext();
        context.basePath = "animation/";
        context.fileName = std::string("animation/") + name + ".csb";
        ASSERT_TRUE(reader()->addDataFromBinaryCache(twin, context));
        // Compared line by line with a tolerance, because real files hold angles whose last digits
        // differ between the two forms. The exact comparison used for the small twin document
        // would be too strict here.
        expectSameLines(describeRegistered(manager()), fromJson);
        ++compared;
    }
    // Ties the result to the number of names listed above, so adding or removing an armature means
    // changing this count as well.
    EXPECT_EQ(compared, 5);
}
