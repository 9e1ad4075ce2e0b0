/*
 * Holds one body per added contour and, while active, recomputes the bodies' vertices from the
 * untouched contour vertices, so repeated updates do not add up.
 */
#include "engine/editor-data/ColliderDetector.h"

#include "engine/core/AffineTransform.h"

namespace editor {

ColliderDetector* ColliderDetector::create()
{
    return engine::createAutoreleased<ColliderDetector>();
}

ColliderDetector* ColliderDetector::create(Bone* bone)
{
    return engine::createAutoreleased<ColliderDetector>(bone);
}

bool ColliderDetector::init()
{
    _colliderBodyList.clear();
    return true;
}

bool ColliderDetector::init(Bone* bone)
{
    init();
    setBone(bone);
    return true;
}

void ColliderDetector::addContourData(ContourData* contourData)
{
    auto* body = new ColliderBody(contourData);
    _colliderBodyList.pushBack(body);
    // Gives back the reference that new created, leaving the list to own the body.
    body->release();
}

void ColliderDetector::addContourDataList(const engine::Vector<ContourData*>& contourDataList)
{
    for (ContourData* contourData : contourDataList) {
        addContourData(contourData);
    }
}

void ColliderDetector::removeContourData(ContourData* contourData)
{
    // Goes through the whole list, as the same contour may have been added more than once; erase
    // returns the next position.
    for (auto it = _colliderBodyList.begin(); it != _colliderBodyList.end();) {
        it = (*it)->getContourData() == contourData ? _colliderBodyList.erase(it) : it + 1;
    }
}

void ColliderDetector::removeAll()
{
    _colliderBodyList.clear();
}

void ColliderDetector::updateTransform(const engine::Mat4& transform)
{
    // A new detector starts inactive, so this does nothing until setActive(true).
    if (!_active) {
        return;
    }
    for (ColliderBody* body : _colliderBodyList) {
        const std::vector<engine::Vec2>& vertices = body->getContourData()->vertexList;
        std::vector<engine::Vec2>& calculated = body->_calculatedVertexList;
        // The contour may have gained vertices since its body was made.
        calculated.resize(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            calculated[i] = engine::applyMatrixToPoint(vertices[i], transform);
        }
    }
}

} // namespace editor
