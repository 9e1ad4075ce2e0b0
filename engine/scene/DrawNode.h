#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "engine/core/BlendFunc.h"
#include "engine/core/Color4B.h"
#include "engine/core/Color4F.h"
#include "engine/core/Vec2.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/Tex2F.h"
#include "engine/scene/Node.h"

namespace engine {

// Collects filled shapes as coloured triangles in one growing vertex buffer and draws
// them all with one call. Round shapes come from the program, which colours a fragment
// only where the interpolated texture coordinate has length 1 or less.
class DrawNode : public Node {
public:
    struct Vertex {
        Vec2 vertices;
        Color4B colors;
        Tex2F texCoords;
    };
    static_assert(sizeof(Vertex) == 20, "vertices are uploaded as 20-byte records");

    static constexpr int INITIAL_CAPACITY = 512;

    static DrawNode* create();

    DrawNode();
    ~DrawNode() override;

    bool init() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // A convex polygon of at least 3 vertices, filled and, when the border has width and
    // alpha, outlined; otherwise its edge is smoothed by half a point in the fill colour.
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
        const Color4F& borderColor);
    // A filled disc.
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    // A line of the given half-width with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    // Forgets every shape; the capacity stays.
    void clear();

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    int getBufferCount() const { return _bufferCount; }
    int getBufferCapacity() const { return _bufferCapacity; }
    const Vertex* getBuffer() const { return _buffer.data(); }

protected:
    // Run by the renderer.
    void onDraw(const Mat4& transform, uint32_t flags);
    // Room for count more vertices; the capacity at least doubles when it grows.
    void ensureCapacity(int count);
    // Space for count vertices at the end, counted in; null when refused.
    Vertex* append(int count);

private:
    void setupBuffers();
    void setVertexAttribPointers() const;

    GLuint _vao = 0;
    GLuint _vbo = 0;
    bool _buffersReady = false;
    int _bufferCapacity = 0;
    int _bufferCount = 0;
    std::vector<Vertex> _buffer;
    BlendFunc _blendFunc = BlendFunc::PREMULTIPLIED_ALPHA;
    CustomCommand _customCommand;
    bool _dirty = false;
    Renderer* _renderer = nullptr;
};

} // namespace engine
