#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/editor-data/ContourData.h"

namespace editor {

// A texture region's size, pivot and collision contours.
class TextureData : public engine::Ref {
public:
    virtual bool init();
    void addContourData(ContourData* contourData);
    // Null when the index is outside the list.
    ContourData* getContourData(int index) const;

    float height = 0.0f;
    float width = 0.0f;
    // The sprite's anchor point, as fractions of its size.
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    // The sprite-frame name without its extension.
    std::string name;
    engine::Vector<ContourData*> contourDataList;
};

} // namespace editor
