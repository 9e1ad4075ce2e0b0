#pragma once

#include "engine/core/BlendFunc.h"

namespace engine {

// Implemented by nodes that draw with a choice of blend function.
class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

} // namespace engine
