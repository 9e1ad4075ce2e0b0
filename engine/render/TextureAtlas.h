#pragma once

#include <GLES2/gl2.h>
#include <sys/types.h>

#include <string>

#include "engine/core/Ref.h"
#include "engine/render/TexturedQuad.h"

namespace engine {

class Texture2D;

// Many quads of one texture drawn with one indexed draw call. The quads live in memory
// and are uploaded only when they changed since the last draw; the index buffer is
// written at initialisation and resize only. Main thread only.
class TextureAtlas : public Ref {
public:
    // 16-bit indices address 65536 vertices, four a quad.
    static constexpr ssize_t kMaxQuads = 16384;

    TextureAtlas();
    ~TextureAtlas() override;

    virtual std::string getDescription() const;

    // Capacity above kMaxQuads is clamped (logged). False when memory cannot be had;
    // the texture (may be null) is then not kept.
    bool initWithTexture(Texture2D* texture, ssize_t capacity);

    ssize_t getTotalQuads() const { return _totalQuads; }
    ssize_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);

    // The quads, for the caller to write; marks the atlas for upload.
    TexturedQuad* getQuads();

    // Index operations refuse (logged) an index outside the atlas instead of writing
    // past the arrays.
    // Copies the quad to index; total = max(total, index + 1).
    void updateQuad(const TexturedQuad* quad, ssize_t index);
    // Shifts the quads from index up one place and copies the quad to index.
    void insertQuad(const TexturedQuad* quad, ssize_t index);
    // Shifts the quads after index down one place.
    void removeQuadAtIndex(ssize_t index);
    void removeAllQuads() { _totalQuads = 0; }
    // For quads the caller writes through getQuads; the upload mark is left alone.
    void increaseTotalQuadsWith(ssize_t amount);

    // Grows or shrinks; new quads are zeroed. Above kMaxQuads it is clamped (logged).
    // False when memory cannot be had: the atlas is then empty with capacity 0.
    bool resizeCapacity(ssize_t capacity);

    // The caller has made the program current and set its uniforms and blending.
    void drawQuads();
    void drawNumberOfQuads(ssize_t count, ssize_t start);

    // Six indices a quad of capacity, as in the index buffer.
    const GLushort* getIndices() const { return _indices; }
    // Whether the atlas draws through a vertex array object.
    bool usesVAO() const { return _useVAO; }

private:
    void setupIndices();
    // Makes the GL buffers (and vertex array) at the first draw.
    void ensureBuffers();
    void setupVBOAndVAO();
    void mapBuffers();
    void uploadQuads(ssize_t count);
    void freeArrays();
    bool isIndexInside(ssize_t index, ssize_t limit, const char* operation) const;

    GLushort* _indices = nullptr;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    ssize_t _totalQuads = 0;
    ssize_t _capacity = 0;
    Texture2D* _texture = nullptr;
    TexturedQuad* _quads = nullptr;
    bool _useVAO = false;
    bool _buffersReady = false;
};

} // namespace engine
