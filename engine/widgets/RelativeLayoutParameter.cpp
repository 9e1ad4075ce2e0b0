#include "engine/widgets/RelativeLayoutParameter.h"

namespace engine {
namespace ui {

RelativeLayoutParameter* RelativeLayoutParameter::create()
{
    return createAutoreleased<RelativeLayoutParameter>();
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance()
{
    return create();
}

// The placed flag belongs to one pass of the layout manager and is not copied.
void RelativeLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    auto* relative = dynamic_cast<RelativeLayoutParameter*>(model);
    if (relative != nullptr) {
        _relativeAlign = relative->_relativeAlign;
        _relativeWidgetName = relative->_relativeWidgetName;
        _relativeLayoutName = relative->_relativeLayoutName;
    }
}

} // namespace ui
} // namespace engine
