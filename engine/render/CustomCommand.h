#pragma once

#include <functional>

#include "engine/render/RenderCommand.h"

namespace engine {

// Calls its function when the renderer reaches it.
class CustomCommand : public RenderCommand {
public:
    CustomCommand() { _type = Type::CUSTOM_COMMAND; }

    void init(float globalOrder) { _globalOrder = globalOrder; }
    // Does nothing while func is empty.
    void execute()
    {
        if (func) {
            func();
        }
    }

    std::function<void()> func;
};

} // namespace engine
