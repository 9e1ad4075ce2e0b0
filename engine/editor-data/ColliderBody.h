#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "engine/editor-data/ContourData.h"

namespace editor {

// One collision contour and its vertices in the armature's space.
class ColliderBody : public engine::Ref {
public:
    // Retains the contour; one (0, 0) vertex per contour vertex until the first transform.
    explicit ColliderBody(ContourData* contourData);
    ~ColliderBody() override;

    virtual const std::vector<engine::Vec2>& getCalculatedVertexList() const { return _calculatedVertexList; }
    ContourData* getContourData() const { return _contourData; }

private:
    friend class ColliderDetector;

    ContourData* _contourData;
    std::vector<engine::Vec2> _calculatedVertexList;
};

} // namespace editor
