/*
 * Creates and copies the linear kind of layout parameter, which adds a gravity to the margin.
 */
#include "engine/widgets/LinearLayoutParameter.h"

namespace engine {
namespace ui {

LinearLayoutParameter* LinearLayoutParameter::create()
{
    return createAutoreleased<LinearLayoutParameter>();
}

LayoutParameter* LinearLayoutParameter::createCloneInstance()
{
    return create();
}

void LinearLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    auto* linear = dynamic_cast<LinearLayoutParameter*>(model);
    // With a model of another kind the margin has still been copied; the gravity keeps its value.
    if (linear != nullptr) {
        _linearGravity = linear->_linearGravity;
    }
}

} // namespace ui
} // namespace engine
