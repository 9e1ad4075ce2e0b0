#pragma once

#include "engine/core/Ref.h"
#include "engine/widgets/Margin.h"

namespace engine {
namespace ui {

// Where a child widget goes inside a layout: its margin, and in the kinds below a
// gravity or an alignment. A widget keeps one parameter per kind.
class LayoutParameter : public Ref {
public:
    // The kinds as layout files store them.
    enum class Type {
        NONE = 0,
        LINEAR = 1,
        RELATIVE = 2,
    };

    ~LayoutParameter() override = default;

    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }
    Type getLayoutType() const { return _layoutParameterType; }

    // A new, autoreleased parameter of the same kind with this one's values.
    LayoutParameter* clone();
    // A new, empty, autoreleased parameter of the same kind.
    virtual LayoutParameter* createCloneInstance() = 0;
    // The margin, and the kind's own values when the model is of the same kind.
    virtual void copyProperties(LayoutParameter* model);

protected:
    explicit LayoutParameter(Type type)
        : _layoutParameterType(type)
    {
    }

    Margin _margin;
    Type _layoutParameterType;
};

// Implemented by widgets: the parameter the layout managers read.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

} // namespace ui
} // namespace engine
