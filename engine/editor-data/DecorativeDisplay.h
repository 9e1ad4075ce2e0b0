#pragma once

#include "engine/editor-data/ColliderDetector.h"
#include "engine/editor-data/DisplayData.h"
#include "engine/scene/Node.h"

namespace editor {

// One display description of a bone with the node built for it and its collider.
class DecorativeDisplay : public engine::Ref {
public:
    static DecorativeDisplay* create();

    ~DecorativeDisplay() override;

    virtual bool init() { return true; }

    // Each setter retains the new value and releases the old one.
    virtual void setDisplay(engine::Node* display);
    virtual engine::Node* getDisplay() const { return _display; }
    virtual void setDisplayData(DisplayData* data);
    virtual DisplayData* getDisplayData() const { return _displayData; }
    virtual void setColliderDetector(ColliderDetector* detector);
    virtual ColliderDetector* getColliderDetector() const { return _colliderDetector; }

private:
    engine::Node* _display = nullptr;
    DisplayData* _displayData = nullptr;
    ColliderDetector* _colliderDetector = nullptr;
};

} // namespace editor
