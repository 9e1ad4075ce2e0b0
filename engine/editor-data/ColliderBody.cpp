/*
 * Keeps the contour alive from construction to destruction, which means the contour passed in must
 * not be null.
 */
#include "engine/editor-data/ColliderBody.h"

namespace editor {

ColliderBody::ColliderBody(ContourData* contourData)
    : _contourData(contourData)
{
    _contourData->retain();
    _calculatedVertexList.assign(_contourData->vertexList.size(), engine::Vec2::ZERO);
}

ColliderBody::~ColliderBody()
{
    _contourData->release();
}

} // namespace editor
