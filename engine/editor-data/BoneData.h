#pragma once

#include <string>

#include "engine/core/Vector.h"
#include "engine/editor-data/BaseData.h"
#include "engine/editor-data/DisplayData.h"

namespace editor {

// A bone's rest pose, its place in the hierarchy and what it can show; key frames name
// displays by their position in displayDataList.
class BoneData : public BaseData {
public:
    static BoneData* create();

    virtual bool init();
    void addDisplayData(DisplayData* displayData);
    // Null when the index is outside the list.
    DisplayData* getDisplayData(int index) const;

    std::string name;
    // Empty for a top-level bone.
    std::string parentName;
    engine::Vector<DisplayData*> displayDataList;
};

} // namespace editor
