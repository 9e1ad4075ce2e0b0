/*
 * Keeps one reference each to a display's node, description and collider; the setters swap them
 * through assignRetained, and the destructor gives them up by assigning null.
 */
#include "engine/editor-data/DecorativeDisplay.h"

#include "engine/core/Ref.h"

namespace editor {

DecorativeDisplay* DecorativeDisplay::create()
{
    return engine::createAutoreleased<DecorativeDisplay>();
}

// The fields are raw pointers, so the references must be given up here.
DecorativeDisplay::~DecorativeDisplay()
{
    engine::assignRetained<engine::Node>(_display, nullptr);
    engine::assignRetained(_displayData, nullptr);
    engine::assignRetained(_colliderDetector, nullptr);
}

void DecorativeDisplay::setDisplay(engine::Node* display)
{
    engine::assignRetained(_display, display);
}

void DecorativeDisplay::setDisplayData(DisplayData* data)
{
    engine::assignRetained(_displayData, data);
}

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector)
{
    engine::assignRetained(_colliderDetector, detector);
}

} // namespace editor
