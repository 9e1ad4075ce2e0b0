#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "engine/core/Rect.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/TexturedQuad.h"
#include "engine/scene/ParticleSystem.h"

namespace engine {

// The drawing form of the emitter: every live particle is a textured, coloured square
// quad, turned by its rotation, and the live quads are drawn with one quad command.
// Slot i of the pool owns quad i; texture coordinates are written when the texture
// changes, positions and colours every update. A system without a texture draws its
// particles as plain coloured squares.
class ParticleSystemQuad : public ParticleSystem {
public:
    // From a particle property list; null (logged) when it cannot be read.
    static ParticleSystemQuad* create(const std::string& plistFile);
    // An untextured system of DEFAULT_PARTICLES, configured in code.
    static ParticleSystemQuad* create();
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

    ParticleSystemQuad() = default;
    ~ParticleSystemQuad() override;
    ParticleSystemQuad(const ParticleSystemQuad&) = delete;
    ParticleSystemQuad& operator=(const ParticleSystemQuad&) = delete;

    std::string getDescription() const override;

    bool initWithTotalParticles(int numberOfParticles) override;
    // A larger pool empties the system; a smaller one keeps the arrays. Either way the
    // system restarts. When a larger pool cannot be allocated, nothing changes (logged).
    void setTotalParticles(int totalParticles) override;
    void setTexture(Texture2D* texture) override;
    // The texture, with every particle showing the rectangle (in points) of it.
    void setTextureWithRect(Texture2D* texture, const Rect& rect);

    void updateQuadWithParticle(Particle* particle, const Vec2& newPosition) override;
    void postStep() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    const TexturedQuad* getQuads() const { return _quads.get(); }
    const GLushort* getIndices() const { return _indices.get(); }

private:
    template <class T>
    struct ArrayDelete {
        void operator()(T* items) const { delete[] items; }
    };
    using QuadArray = std::unique_ptr<TexturedQuad[], ArrayDelete<TexturedQuad>>;
    using IndexArray = std::unique_ptr<GLushort[], ArrayDelete<GLushort>>;

    // Zeroed arrays for the count, or false with nothing changed.
    bool allocMemory(int count, QuadArray& quads, IndexArray& indices) const;
    void initIndices();
    void initTexCoordsWithRect(const Rect& pointRect);
    // Mirrors of the quads and indices on the GPU, remade for the current pool.
    void setupBuffers();
    void setupVBOandVAO();
    void setupVBO();
    void deleteBuffers();
    void describeVertexAttributes() const;

    QuadArray _quads;
    IndexArray _indices;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    QuadCommand _quadCommand;
};

} // namespace engine
