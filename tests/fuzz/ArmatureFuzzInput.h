#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/editor-data/ArmatureFileContext.h"
#include "engine/editor-data/DataReaderHelper.h"

namespace armaturefuzz {

using Decode = bool (editor::DataReaderHelper::*)(const std::string&, editor::ArmatureFileContext&);

// Any bytes as the text of the armature file, decoded into records, registered with a
// fresh manager and removed again. Sprite sheets are never loaded: no file was added
// through the manager, so no GL is needed.
inline void decodeArmatureText(const uint8_t* data, size_t size, const char* fileName, Decode decode)
{
    editor::ArmatureFileContext context;
    context.fileName = fileName;
    context.basePath = "fuzz/";
    const std::string text(reinterpret_cast<const char*>(data), size);
    (editor::DataReaderHelper::getInstance()->*decode)(text, context);
    editor::ArmatureDataManager::getInstance()->removeArmatureFileInfo(context.fileName);
    editor::ArmatureDataManager::destroyInstance();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
}

} // namespace armaturefuzz
