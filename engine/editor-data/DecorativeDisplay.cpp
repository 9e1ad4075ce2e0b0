#include "engine/editor-data/DecorativeDisplay.h"

#include "engine/editor-data/RetainedPointer.h"

namespace editor {

DecorativeDisplay* DecorativeDisplay::create()
{
    return engine::createAutoreleased<DecorativeDisplay>();
}

DecorativeDisplay::~DecorativeDisplay()
{
    assignRetained<engine::Node>(_display, nullptr);
    assignRetained<DisplayData>(_displayData, nullptr);
    assignRetained<ColliderDetector>(_colliderDetector, nullptr);
}

void DecorativeDisplay::setDisplay(engine::Node* display)
{
    assignRetained(_display, display);
}

void DecorativeDisplay::setDisplayData(DisplayData* data)
{
    assignRetained(_displayData, data);
}

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector)
{
    assignRetained(_colliderDetector, detector);
}

} // namespace editor
