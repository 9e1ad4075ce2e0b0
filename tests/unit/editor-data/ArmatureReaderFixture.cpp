/*
 * Gives each test a temporary resource folder and fresh engine singletons, decodes text into them
 * and looks up the result. SetUp points the resource root at the folder and resets the singletons
 * before the test body runs; TearDown resets them again, clears the root and deletes the folder.
 * Tracks are found through the manager singleton, so a pointer to one must not be used after a
 * reset.
 */
#include "tests/unit/editor-data/ArmatureReaderFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "hostkit/Bundle.h"

namespace armaturetest {

namespace {

void resetAll()
{
    // The pool is cleared last, so that whatever the destroyed singletons leave in it is released
    // as well.
    editor::ArmatureDataManager::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::FileUtils::destroyInstance();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
}

} // namespace

void ArmatureReaderFixture::SetUp()
{
    // mkdtemp replaces the X's in place, so the template must be a writable string; afterwards it
    // holds the path of the new folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "armatures-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _dir = pattern;
    hostkit::Bundle::setResourceRoot(_dir);
    resetAll();
    context.fileName = "anim/test.ExportJson";
    context.basePath = "anim/";
}

void ArmatureReaderFixture::TearDown()
{
    resetAll();
    hostkit::Bundle::setResourceRoot("");
    std::filesystem::remove_all(_dir);
}

void ArmatureReaderFixture::writeFile(const std::string& name, const std::string& text) const
{
    const std::filesystem::path path = std::filesystem::path(_dir) / name;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the purge.
    std::ofstream(path, std::ios::binary) << text;
    engine::FileUtils::getInstance()->purgeCachedEntries();
}

void ArmatureReaderFixture::removeFile(const std::string& name) const
{
    std::filesystem::remove(std::filesystem::path(_dir) / name);
    engine::FileUtils::getInstance()->purgeCachedEntries();
}

bool ArmatureReaderFixture::decode(const std::string& json)
{
    return reader()->addDataFromJsonCache(json, context);
}

editor::MovementBoneData* ArmatureReaderFixture::track(const std::string& animation, const std::string& movement,
    const std::string& bone)
{
    editor::AnimationData* data = manager()->getAnimationData(animation);
    if (data == nullptr || data->getMovement(movement) == nullptr) {
        return nullptr;
    }
    return data->getMovement(movement)->getMovementBoneData(bone);
}

std::vector<int> ArmatureReaderFixture::frameIds(const editor::MovementBoneData* track)
{
    std::vector<int> ids;
    for (const editor::FrameData* frame : track->frameList) {
        ids.push_back(frame->frameID);
    }
    return ids;
}

} // namespace armaturetest
