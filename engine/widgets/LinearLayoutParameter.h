#pragma once

#include "engine/widgets/LayoutParameter.h"

namespace engine {
namespace ui {

// Places a child of a linear layout against one edge or centred across the line.
class LinearLayoutParameter : public LayoutParameter {
public:
    // The values layout files store.
    enum class LinearGravity {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6,
    };

    static LinearLayoutParameter* create();

    LinearLayoutParameter()
        : LayoutParameter(Type::LINEAR)
    {
    }
    bool init() { return true; }

    void setGravity(LinearGravity gravity) { _linearGravity = gravity; }
    LinearGravity getGravity() const { return _linearGravity; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

private:
    LinearGravity _linearGravity = LinearGravity::NONE;
};

} // namespace ui
} // namespace engine
