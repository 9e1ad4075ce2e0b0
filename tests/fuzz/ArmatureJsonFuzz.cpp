#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/editor-data/ArmatureFileContext.h"
#include "engine/editor-data/DataReaderHelper.h"

// Any bytes as the text of a JSON armature file, decoded into records and registered
// with a fresh manager. Sprite sheets are never loaded: no file was added through the
// manager, so no GL is needed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    editor::ArmatureFileContext context;
    context.fileName = "fuzz/armature.ExportJson";
    context.basePath = "fuzz/";
    const std::string text(reinterpret_cast<const char*>(data), size);
    editor::DataReaderHelper::getInstance()->addDataFromJsonCache(text, context);
    editor::ArmatureDataManager::getInstance()->removeArmatureFileInfo(context.fileName);
    editor::ArmatureDataManager::destroyInstance();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
