#pragma once

#include <cstdint>

namespace engine {

// Something a node asks the renderer to draw this frame. Commands are members of the
// node that queues them and are reused every frame.
class RenderCommand {
public:
    enum class Type : int32_t {
        UNKNOWN = 0,
        QUAD_COMMAND = 1,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
    };

    virtual ~RenderCommand() = default;

    Type getType() const { return _type; }
    float getGlobalOrder() const { return _globalOrder; }

protected:
    RenderCommand() = default;

    Type _type = Type::UNKNOWN;
    float _globalOrder = 0.0f;
};

} // namespace engine
