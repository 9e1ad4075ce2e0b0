/*
 * Keeps quads in a memory array, copies them into a GL vertex buffer and draws any range of them
 * with one indexed call. updateQuad, insertQuad, removeQuadAtIndex and getQuads work on the memory
 * array and set _dirty; the next draw uploads the quads and clears the flag. The GL objects are
 * made at the first draw, and drawing goes through a vertex array object where one is usable, or
 * sets up attributes and bindings each time otherwise. Capacity sizes both memory arrays and both
 * GL buffers, so they have to change together.
 */
#include "engine/render/TextureAtlas.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/Configuration.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/render/GLExtensions.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/QuadIndices.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

constexpr size_t kQuadBytes = sizeof(TexturedQuad);
constexpr size_t kIndicesPerQuad = 6;
constexpr size_t kIndexBytesPerQuad = kIndicesPerQuad * sizeof(GLushort);
constexpr GLsizei kStride = sizeof(TexturedVertex);

ssize_t clampCapacity(ssize_t capacity)
{
    // Negative values pass through: initWithTexture raises them to 0 and resizeCapacity refuses
    // them beforehand.
    if (capacity > TextureAtlas::kMaxQuads) {
        log("TextureAtlas: capacity %ld is more than 16-bit indices address; using %ld", static_cast<long>(capacity),
            static_cast<long>(TextureAtlas::kMaxQuads));
        return TextureAtlas::kMaxQuads;
    }
    return capacity;
}

void describeVertexAttributes()
{
    // The pointers are byte offsets into whatever is bound to GL_ARRAY_BUFFER, so the quad buffer
    // must be bound before this is called. Colours are normalised: a byte of 255 reaches the
    // shader as 1.0.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
        reinterpret_cast<const GLvoid*>(offsetof(TexturedVertex, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
        reinterpret_cast<const GLvoid*>(offsetof(TexturedVertex, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
        reinterpret_cast<const GLvoid*>(offsetof(TexturedVertex, texCoords)));
}

// realloc that frees for size 0 and leaves *block untouched on failure.
template <class T>
bool reallocArray(T** block, size_t count)
{
    // realloc with size 0 may return null, which could not be told from a failure below.
    if (count == 0) {
        std::free(*block);
        *block = nullptr;
        return true;
    }
    void* grown = std::realloc(*block, count * sizeof(T));
    if (grown == nullptr) {
        return false;
    }
    *block = static_cast<T*>(grown);
    return true;
}

} // namespace

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas()
{
    freeArrays();
    // Both names are 0 when the atlas was never drawn; there is nothing to delete then.
    if (_buffersVBO[0] != 0 || _buffersVBO[1] != 0) {
        glDeleteBuffers(2, _buffersVBO);
    }
    if (_useVAO && _VAOname != 0) {
        GLExtensions::deleteVertexArrays(1, &_VAOname);
        GL::bindVAO(0);
    }
    if (_texture != nullptr) {
        _texture->release();
    }
}

std::string TextureAtlas::getDescription() const
{
    return formatString("<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
}

void TextureAtlas::freeArrays()
{
    std::free(_quads);
    std::free(_indices);
    _quads = nullptr;
    _indices = nullptr;
}

bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    // A second initialisation would overwrite the pointers to the first arrays and leak them.
    if (_quads != nullptr || _buffersVBO[0] != 0) {
        log("TextureAtlas: already initialised");
        return false;
    }
    _totalQuads = 0;
    _capacity = std::max<ssize_t>(clampCapacity(capacity), 0);
    setTexture(texture);

    const size_t quads = static_cast<size_t>(_capacity);
    _quads = static_cast<TexturedQuad*>(std::calloc(quads, kQuadBytes));
    _indices = static_cast<GLushort*>(std::calloc(quads * kIndicesPerQuad, sizeof(GLushort)));
    // calloc of zero bytes may return null, so null means failure only when quads were asked for.
    if (quads > 0 && (_quads == nullptr || _indices == nullptr)) {
        freeArrays();
        setTexture(nullptr);
        _capacity = 0;
        return false;
    }
    setupIndices();

    // Decided once here; ensureBuffers, uploadQuads and the draw all follow this flag, so it must
    // not change afterwards.
    _useVAO = Configuration::getInstance()->supportsShareableVAO() && GLExtensions::hasVertexArrayObjects();
    // The GL buffers wait for the first draw: many atlases (a nine-slice picture's) only
    // hold a texture and never draw.
    _dirty = true;
    return true;
}

void TextureAtlas::ensureBuffers()
{
    if (_buffersReady) {
        return;
    }
    if (_useVAO) {
        setupVBOAndVAO();
    } else {
        glGenBuffers(2, _buffersVBO);
        mapBuffers();
    }
    _buffersReady = true;
    _dirty = true;
}

void TextureAtlas::setTexture(Texture2D* texture)
{
    if (texture == _texture) {
        return;
    }
    // The atlas owns one reference to its texture, given back by the destructor or by setting
    // another texture.
    assignRetained(_texture, texture);
}

void TextureAtlas::setupIndices()
{
    fillQuadIndices(_indices, _capacity);
}

void TextureAtlas::setupVBOAndVAO()
{
    // While the array is bound it records the enabled attributes, their pointers and the index
    // buffer, so a draw needs only to bind it again.
    GLExtensions::genVertexArrays(1, &_VAOname);
    GL::bindVAO(_VAOname);
    glGenBuffers(2, _buffersVBO);

    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, _capacity * kQuadBytes, _quads, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    describeVertexAttributes();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, _capacity * kIndexBytesPerQuad, _indices, GL_STATIC_DRAW);

    // The array has to be unbound before the index buffer is: the GL_ELEMENT_ARRAY_BUFFER binding
    // is part of its state, and binding 0 first would leave it without indices.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::mapBuffers()
{
    // Without this, the index buffer bindings below would change whichever vertex array is bound.
    // The buffer names stay the same, so an array already set up keeps working after a resize.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, _capacity * kQuadBytes, _quads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, _capacity * kIndexBytesPerQuad, _indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

TexturedQuad* TextureAtlas::getQuads()
{
    // The mark is set at the call, not at the write. Ask for the pointer again before each round
    // of changes: a draw clears the mark, and resizeCapacity may move the array.
    _dirty = true;
    return _quads;
}

bool TextureAtlas::isIndexInside(ssize_t index, ssize_t limit, const char* operation) const
{
    // The limit is exclusive: with a limit of 10, index 9 passes and index 10 is refused with the
    // range 0..9 logged.
    if (index >= 0 && index < limit) {
        return true;
    }
    log("TextureAtlas: %s at index %ld refused: outside 0..%ld", operation, static_cast<long>(index),
        static_cast<long>(limit) - 1);
    return false;
}

void TextureAtlas::updateQuad(const TexturedQuad* quad, ssize_t index)
{
    if (!isIndexInside(index, _capacity, "updateQuad")) {
        return;
    }
    // Writing index 7 with 3 quads in use makes the total 8; places 3 to 6 then count as in use
    // with whatever they hold.
    _totalQuads = std::max(index + 1, _totalQuads);
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuad(const TexturedQuad* quad, ssize_t index)
{
    if (_totalQuads >= _capacity) {
        log("TextureAtlas: insertQuad refused: the atlas is full (%ld quads)", static_cast<long>(_capacity));
        return;
    }
    if (!isIndexInside(index, _capacity, "insertQuad")) {
        return;
    }
    // With 5 quads and index 2, three quads move from places 2..4 to 3..5. The full check above
    // guarantees the extra place.
    const ssize_t moving = _totalQuads - index;
    ++_totalQuads;
    if (moving > 0) {
        std::memmove(_quads + index + 1, _quads + index, moving * kQuadBytes);
    }
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::removeQuadAtIndex(ssize_t index)
{
    if (!isIndexInside(index, _totalQuads, "removeQuadAtIndex")) {
        return;
    }
    // With 5 quads and index 1, three quads move from places 2..4 to 1..3. Place 4 keeps its old
    // content but is no longer counted.
    const ssize_t moving = _totalQuads - 1 - index;
    if (moving > 0) {
        std::memmove(_quads + index, _quads + index + 1, moving * kQuadBytes);
    }
    --_totalQuads;
    _dirty = true;
}

void TextureAtlas::increaseTotalQuadsWith(ssize_t amount)
{
    const ssize_t total = _totalQuads + amount;
    if (amount < 0 || total > _capacity) {
        log("TextureAtlas: %ld more quads refused: %ld of %ld in use", static_cast<long>(amount),
            static_cast<long>(_totalQuads), static_cast<long>(_capacity));
        return;
    }
    _totalQuads = total;
}

bool TextureAtlas::resizeCapacity(ssize_t capacity)
{
    if (capacity < 0) {
        log("TextureAtlas: negative capacity %ld refused", static_cast<long>(capacity));
        return false;
    }
    capacity = clampCapacity(capacity);
    if (capacity == _capacity) {
        return true;
    }
    const ssize_t oldCapacity = _capacity;
    // The total must not exceed the new capacity: shrinking from 10 to 4 with 7 in use drops the
    // last three quads.
    _totalQuads = std::min(_totalQuads, capacity);
    _capacity = capacity;

    const size_t quads = static_cast<size_t>(capacity);
    // If either array cannot be had, both go, so the two never differ in size. With capacity 0
    // every later draw is refused, whatever the GL buffers still hold.
    if (!reallocArray(&_quads, quads) || !reallocArray(&_indices, quads * kIndicesPerQuad)) {
        freeArrays();
        _capacity = 0;
        _totalQuads = 0;
        return false;
    }
    // realloc leaves the added part unset. Growing from 10 to 25 clears the 15 quads from place 10
    // on.
    if (capacity > oldCapacity) {
        std::memset(static_cast<void*>(_quads + oldCapacity), 0, (capacity - oldCapacity) * kQuadBytes);
    }
    setupIndices();
    // Before the first draw there are no buffers to resize; ensureBuffers will use the new
    // capacity.
    if (_buffersReady) {
        mapBuffers();
    }
    _dirty = true;
    return true;
}

void TextureAtlas::drawQuads()
{
    drawNumberOfQuads(_totalQuads, 0);
}

void TextureAtlas::uploadQuads(ssize_t count)
{
    const size_t bytes = static_cast<size_t>(count) * kQuadBytes;
    // Here the caller has already bound the quad buffer and needs it to stay bound for the
    // attribute pointers.
    if (!_useVAO) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, _quads);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // Orphan the old storage so the upload does not wait for draws still reading it.
    glBufferData(GL_ARRAY_BUFFER, _capacity * kQuadBytes, nullptr, GL_DYNAMIC_DRAW);
    void* mapped = GLExtensions::mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
    if (mapped != nullptr) {
        std::memcpy(mapped, _quads, bytes);
        GLExtensions::unmapBuffer(GL_ARRAY_BUFFER);
    } else {
        // Mapping can fail; the orphaned storage has undefined content, so it must be filled this
        // way instead.
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, _quads);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TextureAtlas::drawNumberOfQuads(ssize_t count, ssize_t start)
{
    if (count <= 0) {
        return;
    }
    // Compared by subtraction so that start + count cannot overflow. With capacity 10 and start 6,
    // at most 4 quads are drawn. The limit is the capacity, not the total.
    if (start < 0 || count > _capacity - start) {
        log("TextureAtlas: drawing %ld quads from %ld refused: capacity %ld", static_cast<long>(count),
            static_cast<long>(start), static_cast<long>(_capacity));
        return;
    }
    ensureBuffers();
    GL::bindTexture2D(_texture != nullptr ? _texture->getName() : 0);

    // Every quad in use goes up with one upload, so a later draw of another range finds
    // its quads current too.
    const ssize_t uploaded = std::max(_totalQuads, start + count);
    if (_useVAO) {
        if (_dirty) {
            uploadQuads(uploaded);
            _dirty = false;
        }
        GL::bindVAO(_VAOname);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (_dirty) {
            uploadQuads(uploaded);
            _dirty = false;
        }
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        describeVertexAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    }

    // With the index buffer bound, the last argument is a byte offset into it: start 2 gives 2 * 6
    // * 2 = 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * kIndicesPerQuad), GL_UNSIGNED_SHORT,
        reinterpret_cast<const GLvoid*>(start * kIndexBytesPerQuad));

    // With a vertex array still bound, unbinding the index buffer would remove it from that array,
    // so this is for the other path only.
    if (!_useVAO) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    if (Renderer* renderer = RenderContext::renderer()) {
        renderer->addDrawnBatches(1);
        // Counts indices, six a quad, rather than the four vertices stored for it.
        renderer->addDrawnVertices(static_cast<uint64_t>(count * kIndicesPerQuad));
    }
}

} // namespace engine
