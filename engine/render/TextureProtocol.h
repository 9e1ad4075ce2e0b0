#pragma once

#include "engine/render/BlendProtocol.h"

namespace engine {

class Texture2D;

// Implemented by nodes that draw one texture with a choice of blend function.
class TextureProtocol : public BlendProtocol {
public:
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace engine
