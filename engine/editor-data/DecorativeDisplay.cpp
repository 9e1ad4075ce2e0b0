#include "engine/editor-data/DecorativeDisplay.h"

namespace editor {

namespace {

template <class T>
void replaceRetained(T*& field, T* value)
{
    if (field == value) {
        return;
    }
    if (value != nullptr) {
        value->retain();
    }
    if (field != nullptr) {
        field->release();
    }
    field = value;
}

} // namespace

DecorativeDisplay* DecorativeDisplay::create()
{
    return engine::createAutoreleased<DecorativeDisplay>();
}

DecorativeDisplay::~DecorativeDisplay()
{
    replaceRetained<engine::Node>(_display, nullptr);
    replaceRetained<DisplayData>(_displayData, nullptr);
    replaceRetained<ColliderDetector>(_colliderDetector, nullptr);
}

void DecorativeDisplay::setDisplay(engine::Node* display)
{
    replaceRetained(_display, display);
}

void DecorativeDisplay::setDisplayData(DisplayData* data)
{
    replaceRetained(_displayData, data);
}

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector)
{
    replaceRetained(_colliderDetector, detector);
}

} // namespace editor
