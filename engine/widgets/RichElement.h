#pragma once

#include <cstdint>

#include "engine/core/Color3B.h"
#include "engine/core/Ref.h"

namespace engine {
namespace ui {

// One run of a RichText: its kind, a tag for the caller, and the colour and opacity its
// renderer takes.
class RichElement : public Ref {
public:
    enum class Type {
        TEXT = 0,
        IMAGE = 1,
    };

    ~RichElement() override = default;

    bool init(int tag, const Color3B& color, uint8_t opacity);

    Type getType() const { return _type; }
    int getTag() const { return _tag; }
    const Color3B& getColor() const { return _color; }
    uint8_t getOpacity() const { return _opacity; }

protected:
    explicit RichElement(Type type)
        : _type(type)
    {
    }

private:
    Type _type;
    int _tag = 0;
    Color3B _color = Color3B::WHITE;
    uint8_t _opacity = 255;
};

} // namespace ui
} // namespace engine
