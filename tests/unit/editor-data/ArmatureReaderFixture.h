#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/editor-data/ArmatureFileContext.h"
#include "engine/editor-data/DataReaderHelper.h"
#include "engine/editor-data/MovementBoneData.h"
#include "tests/support/LogCapture.h"

namespace armaturetest {

// A resource folder of its own, a fresh manager and reader, and log lines collected.
class ArmatureReaderFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void writeFile(const std::string& name, const std::string& text) const;
    void removeFile(const std::string& name) const;

    // Decodes the text as the file "anim/test.ExportJson"; false when it is refused.
    bool decode(const std::string& json);

    // A registered movement's track of the bone; null when any of them is missing.
    static editor::MovementBoneData* track(const std::string& animation, const std::string& movement,
        const std::string& bone);
    static std::vector<int> frameIds(const editor::MovementBoneData* track);

    static editor::ArmatureDataManager* manager() { return editor::ArmatureDataManager::getInstance(); }
    static editor::DataReaderHelper* reader() { return editor::DataReaderHelper::getInstance(); }

    editor::ArmatureFileContext context;
    testsupport::LogCapture log;

private:
    std::string _dir;
};

} // namespace armaturetest
