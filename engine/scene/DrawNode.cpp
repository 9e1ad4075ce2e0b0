/*
 * Collects shapes as coloured triangles in one CPU-side vertex array and draws them with a single
 * GL call. Each draw method reserves its exact vertex count through append, then fills the
 * returned slots; append also marks the array dirty. draw only queues a command, and onDraw later
 * creates the GL buffers if needed, uploads the array when dirty and issues the triangles. Shapes
 * stay until clear, so an unchanged node is redrawn without a new upload. Texture coordinates
 * carry the distance from a shape's middle rather than a place in an image.
 */
#include "engine/scene/DrawNode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "engine/core/Configuration.h"
#include "engine/core/Log.h"
#include "engine/render/GLExtensions.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

constexpr GLsizei kStride = sizeof(DrawNode::Vertex);
// Below this, two edges meeting at a vertex are taken as a full turn back.
constexpr float kMinMiterDenominator = 1.0e-4f;

// With a buffer bound to GL_ARRAY_BUFFER, GL reads the pointer argument as a byte offset into that
// buffer.
const GLvoid* byteOffset(size_t offset)
{
    return reinterpret_cast<const GLvoid*>(offset);
}

// A quarter turn counterclockwise with y up: (1,0) becomes (0,1).
Vec2 perpendicular(const Vec2& v)
{
    return Vec2(-v.y, v.x);
}

float dot(const Vec2& a, const Vec2& b)
{
    return a.x * b.x + a.y * b.y;
}

DrawNode::Vertex vertex(const Vec2& position, const Color4B& color, const Tex2F& texCoords)
{
    return DrawNode::Vertex{position, color, texCoords};
}

Tex2F tex(const Vec2& v)
{
    return Tex2F(v.x, v.y);
}

// Corner offset and edge normal of one polygon vertex.
struct Extrusion {
    Vec2 offset;
    Vec2 normal;
};

// The offset is scaled so that it reaches distance 1 from both edges meeting at the corner.
// Normals (1,0) and (0,1) have dot product 0, so the denominator is 1 and the offset is (1,1). The
// stored normal belongs to the edge that leaves the vertex. The indices wrap around, so count must
// be positive.
std::vector<Extrusion> extrude(const Vec2* vertices, int count)
{
    std::vector<Extrusion> result(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Vec2& previous = vertices[(i - 1 + count) % count];
        const Vec2& current = vertices[i];
        const Vec2& next = vertices[(i + 1) % count];
        const Vec2 n1 = perpendicular(current - previous).getNormalized();
        const Vec2 n2 = perpendicular(next - current).getNormalized();
        const float denominator = dot(n1, n2) + 1.0f;
        // A 180-degree turn has no miter: the corner then extends along one edge's normal.
        const Vec2 offset = denominator > kMinMiterDenominator ? (n1 + n2) * (1.0f / denominator) : n1;
        result[static_cast<size_t>(i)] = Extrusion{offset, n2};
    }
    return result;
}

} // namespace

DrawNode* DrawNode::create()
{
    return createAutoreleased<DrawNode>();
}

DrawNode::DrawNode() = default;

DrawNode::~DrawNode()
{
    // A node that was never drawn owns no GL objects, so no GL call is made for it.
    if (!_buffersReady) {
        return;
    }
    glDeleteBuffers(1, &_vbo);
    if (_vao != 0) {
        GLExtensions::deleteVertexArrays(1, &_vao);
        // Resets the cached binding, which could otherwise still name the deleted array.
        GL::bindVAO(0);
    }
}

bool DrawNode::init()
{
    _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionLengthTextureColor"));
    ensureCapacity(INITIAL_CAPACITY);
    _dirty = true;
    return true;
}

// GL objects are made at the first draw, when a context is sure to be current.
void DrawNode::setupBuffers()
{
    const bool useVAO = Configuration::getInstance()->supportsShareableVAO() && GLExtensions::hasVertexArrayObjects();
    if (useVAO) {
        GLExtensions::genVertexArrays(1, &_vao);
        // While bound, the vertex array object records the enabled attributes and their pointers,
        // so onDraw only has to bind it again.
        GL::bindVAO(_vao);
    }
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // Allocates the full capacity, not just the vertices in use; _bufferCapacity equals the size
    // of _buffer, so the read stays inside it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStride) * _bufferCapacity, _buffer.data(), GL_STREAM_DRAW);
    if (useVAO) {
        for (GLuint attribute = 0; attribute < 3; ++attribute) {
            glEnableVertexAttribArray(attribute);
        }
        setVertexAttribPointers();
        GL::bindVAO(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    _buffersReady = true;
    // The data has just been uploaded, so onDraw skips its own upload this time.
    _dirty = false;
}

// _vbo must be bound to GL_ARRAY_BUFFER first, because each pointer call captures that binding.
// Colours are normalized: byte 255 reaches the program as 1.0.
void DrawNode::setVertexAttribPointers() const
{
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
        byteOffset(offsetof(Vertex, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
        byteOffset(offsetof(Vertex, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
        byteOffset(offsetof(Vertex, texCoords)));
}

void DrawNode::ensureCapacity(int count)
{
    if (count <= 0 || _bufferCount + count <= _bufferCapacity) {
        return;
    }
    // Grows by at least double, which keeps repeated small appends cheap. From capacity 100, a
    // request for 30 gives 200 and one for 250 gives 350. The sum is capped at INT_MAX instead of
    // overflowing.
    const int growth = std::max(_bufferCapacity, count);
    _bufferCapacity = _bufferCapacity > INT_MAX - growth ? INT_MAX : _bufferCapacity + growth;
    _buffer.resize(static_cast<size_t>(_bufferCapacity));
}

DrawNode::Vertex* DrawNode::append(int count)
{
    // Compared by subtraction, since _bufferCount + count could itself overflow. Passing this
    // check also makes the addition in ensureCapacity fit.
    if (count <= 0 || count > INT_MAX - _bufferCount) {
        log("DrawNode: %d more vertices do not fit beside %d; shape dropped", count, _bufferCount);
        return nullptr;
    }
    ensureCapacity(count);
    // Valid only until the next append, as a resize may move the storage. The count is raised at
    // once, so the caller must fill all the slots it asked for.
    Vertex* start = &_buffer[static_cast<size_t>(_bufferCount)];
    _bufferCount += count;
    _dirty = true;
    return start;
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
    const Color4F& borderColor)
{
    if (vertices == nullptr || count < 3) {
        log("DrawNode::drawPolygon: a polygon needs at least 3 vertices, got %d; nothing drawn",
            vertices == nullptr ? 0 : count);
        return;
    }
    // Keeps 9 * count - 6 below within int.
    if (count > (INT_MAX / 9)) {
        log("DrawNode::drawPolygon: %d vertices are too many; nothing drawn", count);
        return;
    }
    const std::vector<Extrusion> extrusions = extrude(vertices, count);
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // The fill takes 3 * (count - 2) vertices and the edges 6 * count: a square needs 6 + 24 = 30.
    Vertex* out = append(9 * count - 6);
    if (out == nullptr) {
        return;
    }

    const Color4B fill(fillColor);
    // Without an outline the fill is pulled in by half a unit, and the edge strips below cover the
    // gap and reach half a unit outside.
    const float inset = outline ? 0.0f : 0.5f;
    const Tex2F zero(0.0f, 0.0f);
    // A fan around vertex 0, which fits convex polygons; on a concave one the triangles can reach
    // outside the shape.
    for (int i = 0; i < count - 2; ++i) {
        const Vec2 a = vertices[0] - extrusions[0].offset * inset;
        const Vec2 b = vertices[i + 1] - extrusions[static_cast<size_t>(i) + 1].offset * inset;
        const Vec2 c = vertices[i + 2] - extrusions[static_cast<size_t>(i) + 2].offset * inset;
        *out++ = vertex(a, fill, zero);
        *out++ = vertex(b, fill, zero);
        *out++ = vertex(c, fill, zero);
    }

    // The strip extends this far to both sides of the edge, so a borderWidth of 2 gives a band 4
    // units across.
    const float width = outline ? borderWidth : 0.5f;
    const Color4B edgeColor = outline ? Color4B(borderColor) : fill;
    for (int i = 0; i < count; ++i) {
        // Wraps to vertex 0 for the last edge, which closes the outline.
        const int j = (i + 1) % count;
        const Vec2& n = extrusions[static_cast<size_t>(i)].normal;
        const Vec2& offset0 = extrusions[static_cast<size_t>(i)].offset;
        const Vec2& offset1 = extrusions[static_cast<size_t>(j)].offset;
        const Vec2 inner0 = vertices[i] - offset0 * width;
        const Vec2 inner1 = vertices[j] - offset1 * width;
        const Vec2 outer0 = vertices[i] + offset0 * width;
        const Vec2 outer1 = vertices[j] + offset1 * width;
        // With an outline the coordinate runs from -n to n, so its length is 1 at both rims and 0
        // in the middle. Without one it runs from 0 inside to n outside, leaving only the outer
        // rim at length 1.
        const Tex2F innerTex = outline ? tex(-n) : zero;
        *out++ = vertex(inner0, edgeColor, innerTex);
        *out++ = vertex(inner1, edgeColor, innerTex);
        *out++ = vertex(outer1, edgeColor, tex(n));
        *out++ = vertex(inner0, edgeColor, innerTex);
        *out++ = vertex(outer0, edgeColor, tex(n));
        *out++ = vertex(outer1, edgeColor, tex(n));
    }
}

// A square of two triangles whose texture coordinates have length 1 exactly on the circle of the
// given radius and about 1.41 at the corners, which lets the program cut out the round shape.
void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color)
{
    Vertex* out = append(6);
    if (out == nullptr) {
        return;
    }
    const Color4B fill(color);
    const Vec2 lowerLeft(position.x - radius, position.y - radius);
    const Vec2 lowerRight(position.x + radius, position.y - radius);
    const Vec2 upperLeft(position.x - radius, position.y + radius);
    const Vec2 upperRight(position.x + radius, position.y + radius);
    *out++ = vertex(lowerLeft, fill, Tex2F(-1.0f, -1.0f));
    *out++ = vertex(upperLeft, fill, Tex2F(-1.0f, 1.0f));
    *out++ = vertex(upperRight, fill, Tex2F(1.0f, 1.0f));
    *out++ = vertex(lowerLeft, fill, Tex2F(-1.0f, -1.0f));
    *out++ = vertex(upperRight, fill, Tex2F(1.0f, 1.0f));
    *out++ = vertex(lowerRight, fill, Tex2F(1.0f, -1.0f));
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    // Three quads of 6 vertices each: the body and two caps.
    Vertex* out = append(18);
    if (out == nullptr) {
        return;
    }
    const Color4B fill(color);
    // Along the segment and across it; a segment of no length is a dot.
    Vec2 along = (to - from).getNormalized();
    // A zero direction would make both offsets zero and collapse the quads to a point, so the x
    // axis stands in; any direction gives the same round dot.
    if (along == Vec2::ZERO || (to - from).getLength() < 1.0e-6f) {
        along = Vec2(1.0f, 0.0f);
    }
    const Vec2 across = perpendicular(along);
    const Vec2 a = along * radius;
    const Vec2 c = across * radius;

    // Texture coordinates are (across, along) in units of the radius: the body keeps
    // along at 0, each cap runs it out to 1, so the program rounds the caps.
    const auto quad = [&out, &fill](const Vec2& p0, const Tex2F& t0, const Vec2& p1, const Tex2F& t1, const Vec2& p2,
                          const Tex2F& t2, const Vec2& p3, const Tex2F& t3) {
        *out++ = vertex(p0, fill, t0);
        *out++ = vertex(p1, fill, t1);
        *out++ = vertex(p2, fill, t2);
        *out++ = vertex(p0, fill, t0);
        *out++ = vertex(p2, fill, t2);
        *out++ = vertex(p3, fill, t3);
    };
    // From (0,0) to (10,0) with radius 2, c is (0,2) and a is (2,0): the body covers x from 0 to
    // 10 and y from -2 to 2, and the caps extend x to 12 and to -2.
    quad(from - c, Tex2F(-1.0f, 0.0f), to - c, Tex2F(-1.0f, 0.0f), to + c, Tex2F(1.0f, 0.0f), from + c,
        Tex2F(1.0f, 0.0f));
    quad(to - c, Tex2F(-1.0f, 0.0f), to - c + a, Tex2F(-1.0f, 1.0f), to + c + a, Tex2F(1.0f, 1.0f), to + c,
        Tex2F(1.0f, 0.0f));
    quad(from - c, Tex2F(-1.0f, 0.0f), from - c - a, Tex2F(-1.0f, 1.0f), from + c - a, Tex2F(1.0f, 1.0f), from + c,
        Tex2F(1.0f, 0.0f));
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color)
{
    Vertex* out = append(3);
    if (out == nullptr) {
        return;
    }
    const Color4B fill(color);
    // The same zero coordinate at all three corners makes the triangle uniform, with no edge
    // strips as in drawPolygon.
    const Tex2F zero(0.0f, 0.0f);
    *out++ = vertex(p1, fill, zero);
    *out++ = vertex(p2, fill, zero);
    *out++ = vertex(p3, fill, zero);
}

void DrawNode::clear()
{
    // The storage is kept for reuse; with a count of 0, onDraw returns before touching GL.
    _bufferCount = 0;
    _dirty = true;
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    _renderer = renderer;
    _customCommand.init(_globalZOrder);
    // Runs after draw has returned, so the transform is captured by value. The node is captured by
    // pointer and must outlive the queued command.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    if (renderer != nullptr) {
        renderer->addCommand(&_customCommand);
    }
}

void DrawNode::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = getGLProgram();
    if (program == nullptr || _bufferCount == 0) {
        return;
    }
    // The program has to be current before its uniforms are set.
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);

    if (!_buffersReady) {
        setupBuffers();
    }
    if (_dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        // Reallocates at the current capacity, since the array may have grown after the GL buffer
        // was made.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStride) * _bufferCapacity, _buffer.data(),
            GL_STREAM_DRAW);
        _dirty = false;
    }
    if (_vao != 0) {
        GL::bindVAO(_vao);
    } else {
        // Without a vertex array object nothing remembers the layout, so the attributes and
        // pointers are set up again for each draw.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        setVertexAttribPointers();
    }
    glDrawArrays(GL_TRIANGLES, 0, _bufferCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Unbound so that later attribute setup elsewhere does not change this node's recorded layout.
    if (_vao != 0) {
        GL::bindVAO(0);
    }

    if (_renderer != nullptr) {
        _renderer->addDrawnBatches(1);
        _renderer->addDrawnVertices(static_cast<uint64_t>(_bufferCount));
    }
}

} // namespace engine
