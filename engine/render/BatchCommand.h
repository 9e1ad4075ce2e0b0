#pragma once

#include <GLES2/gl2.h>

#include <functional>

#include "engine/core/BlendFunc.h"
#include "engine/core/Mat4.h"
#include "engine/render/RenderCommand.h"

namespace engine {

class GLProgram;

// A whole texture atlas in one draw call.
class BatchCommand : public RenderCommand {
public:
    BatchCommand() { _type = Type::BATCH_COMMAND; }

    // The atlas is not retained; it must outlive the frame. Any atlas type with
    // getTexture()->getName() and drawQuads() serves.
    template <class Atlas>
    void init(float globalOrder, GLProgram* glProgram, const BlendFunc& blendType, Atlas* textureAtlas, const Mat4& mv)
    {
        GLuint textureID = 0;
        std::function<void()> drawQuads;
        if (textureAtlas != nullptr) {
            textureID = textureAtlas->getTexture() != nullptr ? textureAtlas->getTexture()->getName() : 0;
            drawQuads = [textureAtlas] { textureAtlas->drawQuads(); };
        }
        set(globalOrder, glProgram, blendType, textureID, std::move(drawQuads), mv);
    }

    // Program, built-in uniforms, texture and blend, then the atlas draws its quads.
    void execute();

    GLuint getTextureID() const { return _textureID; }
    GLProgram* getGLProgram() const { return _glProgram; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

private:
    void set(float globalOrder, GLProgram* glProgram, const BlendFunc& blendType, GLuint textureID,
        std::function<void()> drawQuads, const Mat4& mv);

    GLuint _textureID = 0;
    GLProgram* _glProgram = nullptr;
    BlendFunc _blendType = BlendFunc::NO_BLEND;
    std::function<void()> _drawQuads;
    Mat4 _mv;
};

} // namespace engine
