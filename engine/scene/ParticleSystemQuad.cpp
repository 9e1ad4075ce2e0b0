/*
 * Draws a particle system as one textured quad per particle. In an update the base class hands
 * each live particle to updateQuadWithParticle, which writes its corners and colour into the quad
 * at _particleIdx; postStep then copies the quads to the vertex buffer, and draw passes the first
 * _particleIdx of them to the renderer. Texture coordinates don't change per frame, so they are
 * written for the whole pool when the texture or the pool changes. Particle pool, quads, indices
 * and GL buffers share one slot count, _allocatedParticles, while _totalParticles may be lower.
 */
#include "engine/scene/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "engine/core/Configuration.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/director/Director.h"
#include "engine/render/GLExtensions.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/QuadIndices.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

constexpr size_t kIndicesPerQuad = 6;
constexpr GLsizei kStride = sizeof(TexturedVertex);

bool useVAO()
{
    // Both must hold: the configuration allows vertex arrays and the entry points exist.
    return Configuration::getInstance()->supportsShareableVAO() && GLExtensions::hasVertexArrayObjects();
}

// With a buffer bound, GL reads the pointer argument of glVertexAttribPointer as a byte offset
// into that buffer, hence the cast.
const GLvoid* byteOffset(size_t offset)
{
    return reinterpret_cast<const GLvoid*>(offset);
}

// The whole texture in points.
Rect wholeTexture(const Texture2D* texture)
{
    const Size size = texture->getContentSize();
    return Rect(0.0f, 0.0f, size.width, size.height);
}

// A system whose init fails is deleted here and null is returned; a successful one is
// autoreleased, so the caller must retain it to keep it.
template <class System, class Init>
System* createWith(Init init)
{
    auto* system = new System();
    if (init(system)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

} // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile)
{
    return createWith<ParticleSystemQuad>([&](ParticleSystemQuad* system) { return system->initWithFile(plistFile); });
}

ParticleSystemQuad* ParticleSystemQuad::create()
{
    return createWith<ParticleSystemQuad>([](ParticleSystemQuad* system) { return system->init(); });
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles)
{
    return createWith<ParticleSystemQuad>(
        [=](ParticleSystemQuad* system) { return system->initWithTotalParticles(numberOfParticles); });
}

// Deletes GL names, so the GL context must still be current when the last reference goes.
ParticleSystemQuad::~ParticleSystemQuad()
{
    deleteBuffers();
}

std::string ParticleSystemQuad::getDescription() const
{
    return formatString("<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag, _totalParticles);
}

// The base init has to come first: it makes the pool and sets _allocatedParticles, which sizes the
// arrays and buffers here. Also serves as a second init, since setupBuffers drops the earlier
// buffers.
bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    QuadArray quads;
    IndexArray indices;
    if (!allocMemory(_allocatedParticles, quads, indices)) {
        // No slot may be left without its quad.
        replacePool(ParticlePool(), 0);
        _quads.reset();
        _indices.reset();
        return false;
    }
    _quads = std::move(quads);
    _indices = std::move(indices);
    initIndices();
    setupBuffers();
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    return true;
}

// Fills the caller's arrays rather than the members, so a failure leaves the system's own quads
// and indices untouched. On failure both come back null, even if one allocation succeeded. A count
// of zero gives valid empty arrays, and the quads start zeroed.
bool ParticleSystemQuad::allocMemory(int count, QuadArray& quads, IndexArray& indices) const
{
    const size_t slots = static_cast<size_t>(std::max(count, 0));
    quads.reset(new (std::nothrow) TexturedQuad[slots]());
    indices.reset(new (std::nothrow) GLushort[slots * kIndicesPerQuad]());
    if (quads == nullptr || indices == nullptr) {
        log("ParticleSystemQuad: quads for %d particles cannot be allocated", count);
        quads.reset();
        indices.reset();
        return false;
    }
    return true;
}

void ParticleSystemQuad::initIndices()
{
    // Four vertices a quad at MAX_PARTICLES make 16383 * 4 = 65532 vertices, so the highest index,
    // 65531, still fits a GLushort.
    fillQuadIndices(_indices.get(), _allocatedParticles);
}

void ParticleSystemQuad::setTotalParticles(int totalParticles)
{
    if (totalParticles < 0) {
        log("ParticleSystemQuad: a pool of %d particles is refused", totalParticles);
        return;
    }
    if (totalParticles > MAX_PARTICLES) {
        log("ParticleSystemQuad: a pool of %d particles is larger than %d; clamped", totalParticles, MAX_PARTICLES);
        totalParticles = MAX_PARTICLES;
    }
    // Shrinking keeps the memory and the buffers. With 150 slots, a total of 100 only lowers
    // _totalParticles, and going back to 150 later allocates nothing.
    if (totalParticles <= _allocatedParticles) {
        _totalParticles = totalParticles;
        resetSystem();
        return;
    }
    ParticlePool pool = allocatePool(totalParticles);
    QuadArray quads;
    IndexArray indices;
    // Everything is allocated before any member changes, so a failed growth leaves the old pool,
    // quads and indices matching each other.
    if (pool == nullptr || !allocMemory(totalParticles, quads, indices)) {
        log("ParticleSystemQuad: the pool cannot grow to %d particles; it stays at %d", totalParticles,
            _allocatedParticles);
        return;
    }
    replacePool(std::move(pool), totalParticles);
    _quads = std::move(quads);
    _indices = std::move(indices);
    initIndices();
    // The buffers were sized for the old pool and are filled from _quads and _indices, so they are
    // rebuilt only after both have been replaced.
    setupBuffers();
    // The new quads are zeroed, texture coordinates included.
    if (_texture != nullptr) {
        initTexCoordsWithRect(wholeTexture(_texture));
    }
    resetSystem();
}

// Texture

void ParticleSystemQuad::setTexture(Texture2D* texture)
{
    setTextureWithRect(texture, texture != nullptr ? wholeTexture(texture) : Rect());
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect)
{
    // Textures are compared by GL name. With the same name the base call is skipped and only the
    // coordinates change, which makes moving to another rect of one texture cheap.
    if (_texture == nullptr || texture == nullptr || _texture->getName() != texture->getName()) {
        ParticleSystem::setTexture(texture);
    }
    if (texture != nullptr) {
        initTexCoordsWithRect(rect);
    }
}

// Turns a rect in points into coordinates from 0 to 1. With a scale factor of 2 and a texture 64
// pixels wide, x 8 and width 16 give left 8 * 2 / 64 = 0.25 and right 0.25 + 16 * 2 / 64 = 0.75.
void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect)
{
    if (_texture == nullptr || _quads == nullptr) {
        return;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float width = static_cast<float>(_texture->getPixelsWide());
    const float height = static_cast<float>(_texture->getPixelsHigh());
    if (!(width > 0.0f) || !(height > 0.0f)) {
        return;
    }
    const float left = pointRect.origin.x * scale / width;
    const float top = pointRect.origin.y * scale / height;
    const float right = left + pointRect.size.width * scale / width;
    const float bottom = top + pointRect.size.height * scale / height;
    // Covers every allocated slot, not just _totalParticles, so raising the total within the pool
    // needs no rewrite.
    for (int i = 0; i < _allocatedParticles; ++i) {
        TexturedQuad& quad = _quads[static_cast<size_t>(i)];
        quad.bl.texCoords = Tex2F(left, bottom);
        quad.br.texCoords = Tex2F(right, bottom);
        quad.tl.texCoords = Tex2F(left, top);
        quad.tr.texCoords = Tex2F(right, top);
    }
}

// Quads

void ParticleSystemQuad::updateQuadWithParticle(Particle* particle, const Vec2& newPosition)
{
    // The slot comes from _particleIdx, not from the particle's place in the pool; the caller must
    // keep it below _allocatedParticles, as nothing is checked here.
    TexturedQuad& quad = _quads[static_cast<size_t>(_particleIdx)];
    const Color4F& c = particle->color;
    // With _opacityModifyRGB the colour is premultiplied: (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0,
    // 0.5).
    const Color4B color = _opacityModifyRGB ? Color4B(Color4F(c.r * c.a, c.g * c.a, c.b * c.a, c.a)) : Color4B(c);
    quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;

    const float h = particle->size / 2.0f;
    const float x = newPosition.x;
    const float y = newPosition.y;
    // Unrotated particles skip the sine and cosine. Size 10 at (100, 50) spans (95, 45) to (105,
    // 55).
    if (particle->rotation == 0.0f) {
        quad.bl.vertices.x = x - h;
        quad.bl.vertices.y = y - h;
        quad.br.vertices.x = x + h;
        quad.br.vertices.y = y - h;
        quad.tl.vertices.x = x - h;
        quad.tl.vertices.y = y + h;
        quad.tr.vertices.x = x + h;
        quad.tr.vertices.y = y + h;
        return;
    }
    // Positive rotation turns the quad clockwise.
    const float r = -particle->rotation * 0.017453292f;
    // Each corner offset is rotated about the centre, then moved to the position. For a rotation
    // of 90, cr is about 0 and sr about -1, so the bottom left corner (-h, -h) lands at (-h, h),
    // the top left: a clockwise quarter turn.
    const float cr = std::cos(r);
    const float sr = std::sin(r);
    const float x1 = -h;
    const float y1 = -h;
    const float x2 = h;
    const float y2 = h;
    quad.bl.vertices.x = x1 * cr - y1 * sr + x;
    quad.bl.vertices.y = x1 * sr + y1 * cr + y;
    quad.br.vertices.x = x2 * cr - y1 * sr + x;
    quad.br.vertices.y = x2 * sr + y1 * cr + y;
    quad.tr.vertices.x = x2 * cr - y2 * sr + x;
    quad.tr.vertices.y = x2 * sr + y2 * cr + y;
    quad.tl.vertices.x = x1 * cr - y2 * sr + x;
    quad.tl.vertices.y = x1 * sr + y2 * cr + y;
}

void ParticleSystemQuad::postStep()
{
    if (_buffersVBO[0] == 0) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // Uploads all _totalParticles quads, live or not. The total stays within the allocated slots,
    // so the copy fits the storage made in setupVBO.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_totalParticles) * sizeof(TexturedQuad), _quads.get());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The renderer draws from the quads; a system without texture shows plain squares.
void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    if (renderer == nullptr || _particleIdx < 1 || _glProgramState == nullptr) {
        return;
    }
    Texture2D* texture = _texture != nullptr ? _texture : Sprite::getWhiteTexture();
    if (texture == nullptr) {
        return;
    }
    // Only the first _particleIdx quads are drawn; later slots may hold stale corners of dead
    // particles.
    _quadCommand.init(_globalZOrder, texture->getName(), _glProgramState, _blendFunc, _quads.get(), _particleIdx,
        transform);
    renderer->addCommand(&_quadCommand);
}

// GPU buffers

void ParticleSystemQuad::setupBuffers()
{
    // Releasing first lets this run again after a growth without leaking the earlier names.
    deleteBuffers();
    if (useVAO()) {
        setupVBOandVAO();
    } else {
        setupVBO();
    }
}

void ParticleSystemQuad::setupVBOandVAO()
{
    GLExtensions::genVertexArrays(1, &_VAOname);
    GL::bindVAO(_VAOname);
    setupVBO();
    // glVertexAttribPointer records the array buffer bound at that moment, and setupVBO has
    // unbound it.
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    describeVertexAttributes();
    // setupVBO ended by unbinding the index buffer while the vertex array was bound, which cleared
    // it there too, so it is bound again. The vertex array must then be unbound before the index
    // buffer is, or it would lose the binding.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::setupVBO()
{
    const auto quads = static_cast<size_t>(_allocatedParticles);
    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // The quads are rewritten as particles move, hence dynamic; the indices depend only on the
    // slot count, hence static.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * sizeof(TexturedQuad)), _quads.get(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads * kIndicesPerQuad * sizeof(GLushort)),
        _indices.get(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::describeVertexAttributes() const
{
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
        byteOffset(offsetof(TexturedVertex, vertices)));
    // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
        byteOffset(offsetof(TexturedVertex, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
        byteOffset(offsetof(TexturedVertex, texCoords)));
}

// Names are zeroed after deletion, so repeated calls do nothing and postStep sees that there is no
// buffer to fill.
void ParticleSystemQuad::deleteBuffers()
{
    if (_buffersVBO[0] != 0 || _buffersVBO[1] != 0) {
        glDeleteBuffers(2, _buffersVBO);
        _buffersVBO[0] = _buffersVBO[1] = 0;
    }
    if (_VAOname != 0) {
        GL::bindVAO(0);
        GLExtensions::deleteVertexArrays(1, &_VAOname);
        _VAOname = 0;
    }
}

} // namespace engine
