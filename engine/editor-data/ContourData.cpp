/*
 * Appends vertices in call order, keeping repeated points as they come.
 */
#include "engine/editor-data/ContourData.h"

namespace editor {

bool ContourData::init()
{
    return true;
}

void ContourData::addVertex(const engine::Vec2& vertex)
{
    vertexList.push_back(vertex);
}

} // namespace editor
