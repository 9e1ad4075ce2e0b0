/*
 * Clones a parameter in two virtual steps: the subclass makes an empty object of its own kind,
 * then copies the values in.
 */
#include "engine/widgets/LayoutParameter.h"

namespace engine {
namespace ui {

LayoutParameter* LayoutParameter::clone()
{
    LayoutParameter* copy = createCloneInstance();
    if (copy != nullptr) {
        copy->copyProperties(this);
    }
    return copy;
}

void LayoutParameter::copyProperties(LayoutParameter* model)
{
    if (model != nullptr) {
        _margin = model->_margin;
    }
}

} // namespace ui
} // namespace engine
