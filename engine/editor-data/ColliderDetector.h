#pragma once

#include <vector>

#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/editor-data/ColliderBody.h"
#include "engine/editor-data/ContourData.h"

namespace editor {

class Bone;

// The collision contours of one display; while active, their vertices follow the bone.
class ColliderDetector : public engine::Ref {
public:
    static ColliderDetector* create();
    static ColliderDetector* create(Bone* bone);

    virtual bool init();
    virtual bool init(Bone* bone);

    void addContourData(ContourData* contourData);
    void addContourDataList(const engine::Vector<ContourData*>& contourDataList);
    void removeContourData(ContourData* contourData);
    void removeAll();

    // Inactive detectors keep their last calculated vertices.
    void updateTransform(const engine::Mat4& transform);

    void setActive(bool active) { _active = active; }
    bool getActive() const { return _active; }

    const engine::Vector<ColliderBody*>& getColliderBodyList() const { return _colliderBodyList; }

    // Not retained: the bone owns the display that owns this detector.
    virtual void setBone(Bone* bone) { _bone = bone; }
    virtual Bone* getBone() const { return _bone; }

private:
    engine::Vector<ColliderBody*> _colliderBodyList;
    Bone* _bone = nullptr;
    bool _active = false;
};

} // namespace editor
