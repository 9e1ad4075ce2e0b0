/*
 * Collects commands into queues during a frame, then sorts the queues and walks them from the
 * default one, merging neighbouring quads and meshes into fewer GL calls. Quads are copied,
 * transformed on the CPU and uploaded together, so one draw can cover several model-view matrices.
 * Pending quads and an open mesh batch exclude each other: handling one kind ends the other, and
 * custom, batch and group commands flush both, which keeps painting in queue order. initGLView
 * must run before render can draw; render empties the queues either way.
 */
#include "engine/render/Renderer.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Configuration.h"
#include "engine/render/BatchCommand.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/GLExtensions.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/GroupCommand.h"
#include "engine/render/GroupCommandManager.h"
#include "engine/render/MeshCommand.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/RenderContext.h"
#include "engine/render/ShaderSources.h"

namespace engine {

namespace {

constexpr GLsizei kVertexStride = sizeof(TexturedVertex);
constexpr GLsizeiptr kQuadBytes = kVertexStride * Renderer::VERTICES_PER_QUAD;

// While a buffer is bound to GL_ARRAY_BUFFER, glVertexAttribPointer takes a byte offset into it,
// passed as a pointer.
const GLvoid* byteOffset(size_t offset)
{
    return reinterpret_cast<const GLvoid*>(offset);
}

bool allWhite(const TexturedQuad* quads, ptrdiff_t count)
{
    const auto white = [](const TexturedVertex& vertex) {
        // The bitwise AND is 255 only when all four channels are: a single 254 makes the result
        // 254.
        return (vertex.colors.r & vertex.colors.g & vertex.colors.b & vertex.colors.a) == 255;
    };
    for (ptrdiff_t i = 0; i < count; ++i) {
        const TexturedQuad& quad = quads[i];
        if (!white(quad.tl) || !white(quad.bl) || !white(quad.tr) || !white(quad.br)) {
            return false;
        }
    }
    return true;
}

// The default sprite program with nothing of its own (uniforms, attributes): its
// fragment is the texel times the vertex colour.
bool isPlainSpriteProgram(const QuadCommand* command)
{
    const GLProgramState* state = command->getGLProgramState();
    return command->getMaterialID() != 0 && state != nullptr && state->getUniformCount() == 0
        && state->getVertexAttribsFlags() == 0 && state->getGLProgram() != nullptr
        && state->getGLProgram()
        == GLProgramCache::getInstance()->getGLProgram(
            GLProgramCache::nameOfType(GLProgramCache::TYPE_POSITION_TEXTURE_COLOR_NO_MVP));
}

// Whether a quad of these vertex colours leaves every pixel as it was under the blend:
// its texel times its colour is transparent black (or transparent, weighed by its
// alpha), and the target is kept where the source alpha is zero.
bool leavesTargetAsItWas(const TexturedQuad& quad, const BlendFunc& blend)
{
    if (blend.dst != GL_ONE && blend.dst != GL_ONE_MINUS_SRC_ALPHA) {
        return false;
    }
    // With a source factor of GL_SRC_ALPHA or GL_ZERO, zero alpha is enough. With GL_ONE the
    // colour is added as it is, so (0, 0, 0, 0) can be dropped but (255, 255, 255, 0) still
    // brightens the target and must stay.
    const bool alphaWeighs = blend.src == GL_SRC_ALPHA || blend.src == GL_ZERO;
    for (const TexturedVertex* vertex : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
        const Color4B& color = vertex->colors;
        if (color.a != 0 || (!alphaWeighs && (color.r | color.g | color.b) != 0)) {
            return false;
        }
    }
    return true;
}

// Drops the quads that cannot change a pixel under the command's program and blend,
// keeping the order of the rest; the number kept.
int dropInvisibleQuads(const QuadCommand* command, TexturedQuad* quads, int count)
{
    if (!isPlainSpriteProgram(command)) {
        return count;
    }
    const BlendFunc blend = command->getBlendType();
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (leavesTargetAsItWas(quads[i], blend)) {
            continue;
        }
        // Compacts in place. kept is at most i, so no quad is overwritten before it has been
        // looked at.
        if (kept != i) {
            quads[kept] = quads[i];
        }
        ++kept;
    }
    return kept;
}

} // namespace

Renderer::Renderer()
    : _quads(VBO_SIZE)
    , _groupCommandManager(new GroupCommandManager(this))
{
    // The default queue and its visiting flag are created together here, as in createRenderQueue:
    // _renderGroups and _visiting must keep equal lengths because one id indexes both.
    _commandGroupStack.push_back(DEFAULT_RENDER_QUEUE);
    _renderGroups.emplace_back();
    _visiting.push_back(false);
    _batchedQuadCommands.reserve(BATCH_QUADCOMMAND_RESERVE_SIZE);
}

Renderer::~Renderer()
{
    _renderGroups.clear();
    // Group commands may outlive the renderer: they keep the manager, not the renderer.
    _groupCommandManager->detachRenderer();
    _groupCommandManager->release();
    if (_plainTextureProgram != nullptr) {
        _plainTextureProgram->release();
    }
    // The GL objects below exist only once initGLView has run.
    if (!_glViewAssigned) {
        return;
    }
    glDeleteBuffers(1, &_quadVBO);
    if (_useVAO) {
        GLExtensions::deleteVertexArrays(1, &_quadVAO);
        GL::bindVAO(0);
    }
}

void Renderer::initGLView()
{
    if (_glViewAssigned) {
        return;
    }
    setupBuffer();
    _glViewAssigned = true;
}

void Renderer::setupBuffer()
{
    _useVAO = Configuration::getInstance()->supportsShareableVAO() && GLExtensions::hasVertexArrayObjects();
    if (_useVAO) {
        setupVBOAndVAO();
    } else {
        // Without vertex arrays each upload goes through this CPU copy, so it gets its full size
        // at once. The other path allocates it only if mapping the buffer fails.
        _vertices.resize(static_cast<size_t>(VBO_SIZE) * VERTICES_PER_QUAD);
        glGenBuffers(1, &_quadVBO);
        setupVBO();
    }
}

void Renderer::setupVertexAttribPointers()
{
    // Locations 0, 1 and 2 are position, colour and texture coordinates. The calls refer to the
    // buffer bound at that moment, so _quadVBO must be bound first. Colour bytes are normalised,
    // so 255 reaches the shader as 1.0.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kVertexStride, byteOffset(offsetof(TexturedVertex, vertices)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride, byteOffset(offsetof(TexturedVertex, colors)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kVertexStride, byteOffset(offsetof(TexturedVertex, texCoords)));
}

void Renderer::setupVBOAndVAO()
{
    GLExtensions::genVertexArrays(1, &_quadVAO);
    GL::bindVAO(_quadVAO);
    glGenBuffers(1, &_quadVBO);

    glBindBuffer(GL_ARRAY_BUFFER, _quadVBO);
    // A null pointer reserves the storage without filling it; uploadQuads supplies the contents.
    glBufferData(GL_ARRAY_BUFFER, kQuadBytes * VBO_SIZE, nullptr, GL_DYNAMIC_DRAW);
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        glEnableVertexAttribArray(attribute);
    }
    setupVertexAttribPointers();

    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Renderer::setupVBO()
{
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _quadVBO);
    glBufferData(GL_ARRAY_BUFFER, kQuadBytes * VBO_SIZE, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Renderer::addCommand(RenderCommand* command)
{
    // The queue on top of the group stack receives the command, so what is added between pushGroup
    // and popGroup lands in that group's queue.
    const int queue = _commandGroupStack.back();
    // A group without a queue (no renderer gave it an id) draws nothing.
    if (command == nullptr || queue < 0 || static_cast<size_t>(queue) >= _renderGroups.size()) {
        return;
    }
    _renderGroups[static_cast<size_t>(queue)].push_back(command);
}

void Renderer::pushGroup(int renderQueueID)
{
    // The id is stored unchecked, so that the matching popGroup still removes this entry;
    // addCommand ignores commands while the id is invalid.
    _commandGroupStack.push_back(renderQueueID);
}

void Renderer::popGroup()
{
    // The default queue stays at the bottom whatever an unbalanced caller does.
    if (_commandGroupStack.size() > 1) {
        _commandGroupStack.pop_back();
    }
}

int Renderer::createRenderQueue()
{
    _renderGroups.emplace_back();
    _visiting.push_back(false);
    // The id is the index of the new queue. clean empties queues without removing them, so ids
    // stay valid from frame to frame.
    return static_cast<int>(_renderGroups.size()) - 1;
}

void Renderer::render()
{
    if (_glViewAssigned) {
        _drawnBatches = 0;
        _drawnVertices = 0;
        for (RenderQueue& queue : _renderGroups) {
            queue.sort();
        }
        visitRenderQueue(DEFAULT_RENDER_QUEUE);
        // Draws what the last commands left pending, since quads and mesh batches are otherwise
        // finished only when a later command forces it.
        flush();
    }
    // Runs even without a GL view; otherwise queued commands would pile up and be visited in a
    // later frame, when their nodes may be gone.
    clean();
}

void Renderer::visitRenderQueue(int renderQueueID)
{
    if (renderQueueID < 0 || static_cast<size_t>(renderQueueID) >= _renderGroups.size()
        || _visiting[static_cast<size_t>(renderQueueID)]) {
        return;
    }
    const auto id = static_cast<size_t>(renderQueueID);
    _visiting[id] = true;
    // Indexed afresh each step: a command may have made the queue list grow.
    for (size_t index = 0; index < _renderGroups[id].size(); ++index) {
        RenderCommand* command = _renderGroups[id][index];
        switch (command->getType()) {
        case RenderCommand::Type::QUAD_COMMAND:
            queueQuads(static_cast<QuadCommand*>(command));
            break;
        case RenderCommand::Type::CUSTOM_COMMAND:
            // Pending quads belong below what this command draws, and its GL calls may change the
            // program or bindings, so the batches are finished and the remembered material is
            // forgotten first.
            flush();
            static_cast<CustomCommand*>(command)->execute();
            break;
        case RenderCommand::Type::BATCH_COMMAND:
            flush();
            static_cast<BatchCommand*>(command)->execute();
            break;
        case RenderCommand::Type::GROUP_COMMAND:
            flush();
            visitRenderQueue(static_cast<GroupCommand*>(command)->getRenderQueueID());
            break;
        case RenderCommand::Type::MESH_COMMAND:
            visitMesh(static_cast<MeshCommand*>(command));
            break;
        default:
            break;
        }
    }
    _visiting[id] = false;
}

void Renderer::queueQuads(QuadCommand* command)
{
    // Ends an open mesh batch even if this command turns out to be empty, so that mesh state
    // cannot leak into the quad draw.
    endMeshBatch();
    ptrdiff_t remaining = command->getQuadCount();
    const TexturedQuad* source = command->getQuads();
    if (remaining <= 0 || source == nullptr || command->getGLProgramState() == nullptr) {
        return;
    }
    // Makes room first, so a command that fits the buffer is not split: with 10 slots free and 25
    // quads to come, the pending quads are drawn and all 25 start in an empty buffer.
    if (_numQuads + remaining > VBO_SIZE) {
        drawBatchedQuads();
    }
    // A command larger than the buffer goes in buffer-sized chunks.
    while (remaining > 0) {
        if (_numQuads == VBO_SIZE) {
            drawBatchedQuads();
        }
        const int chunk = static_cast<int>(std::min<ptrdiff_t>(remaining, VBO_SIZE - _numQuads));
        TexturedQuad* destination = &_quads[static_cast<size_t>(_numQuads)];
        // Works on a copy because the node's quads are const and reused every frame; dropping and
        // transforming change the vertices.
        std::memcpy(destination, source, static_cast<size_t>(chunk) * sizeof(TexturedQuad));
        source += chunk;
        remaining -= chunk;
        const int kept = dropInvisibleQuads(command, destination, chunk);
        // Nothing is recorded and _numQuads stays put, so the next chunk overwrites these slots.
        if (kept == 0) {
            continue;
        }
        // Each chunk gets its own entry, holding the count after dropping. drawBatchedQuads relies
        // on these counts adding up to _numQuads.
        _batchedQuadCommands.push_back(BatchedQuads{command, kept, allWhite(destination, kept)});
        convertToWorldCoordinates(destination, kept, command->getModelView());
        _numQuads += kept;
    }
}

void Renderer::visitMesh(MeshCommand* command)
{
    drawBatchedQuads();
    // The mesh binds its own program, texture and blend function, so the next quads must set their
    // material again even if it is the one used last.
    _lastMaterialID = 0;
    // Same material as the open batch: the first command's preBatchDraw still holds, so only the
    // draw itself is needed.
    if (_lastBatchedMeshCommand != nullptr && _lastBatchedMeshCommand->getMaterialID() == command->getMaterialID()) {
        command->batchDraw();
        return;
    }
    endMeshBatch();
    command->preBatchDraw();
    command->batchDraw();
    // The command that ran preBatchDraw is the one remembered, because postBatchDraw depends on
    // that command's own vertex array and flags.
    _lastBatchedMeshCommand = command;
}

void Renderer::endMeshBatch()
{
    if (_lastBatchedMeshCommand != nullptr) {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
}

void Renderer::convertToWorldCoordinates(TexturedQuad* quads, ptrdiff_t quadCount, const Mat4& modelView)
{
    // The matrix is stored by columns, with the translation in m[12] to m[14]. The test passes
    // when z and w come out unchanged and z does not affect x or y.
    const float* m = modelView.m;
    const bool planar = m[2] == 0.0f && m[6] == 0.0f && m[8] == 0.0f && m[9] == 0.0f && m[10] == 1.0f
        && m[14] == 0.0f && m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f;
    if (planar) {
        // A 2D affine model-view (almost every node's): z stays, x and y take four
        // products instead of the full transform's twelve, with the same results.
        const auto apply = [m](Vec3& point) {
            // The old x is saved because the y line needs it too. A quarter turn (m[0] 0, m[1] 1,
            // m[4] -1, m[5] 0) moved by (10, 20) takes (3, 2) to (8, 23); using the new x would
            // give 28.
            const float x = point.x;
            point.x = m[0] * x + m[4] * point.y + m[12];
            point.y = m[1] * x + m[5] * point.y + m[13];
        };
        for (ptrdiff_t i = 0; i < quadCount; ++i) {
            TexturedQuad& quad = quads[i];
            apply(quad.tl.vertices);
            apply(quad.bl.vertices);
            apply(quad.tr.vertices);
            apply(quad.br.vertices);
        }
        return;
    }
    for (ptrdiff_t i = 0; i < quadCount; ++i) {
        TexturedQuad& quad = quads[i];
        modelView.transformPoint(&quad.tl.vertices);
        modelView.transformPoint(&quad.bl.vertices);
        modelView.transformPoint(&quad.tr.vertices);
        modelView.transformPoint(&quad.br.vertices);
    }
}

// Turns four corners into six vertices for drawing without an index buffer; top-right and
// bottom-left are written twice as the shared diagonal. out needs room for VERTICES_PER_QUAD
// vertices per pending quad.
void Renderer::expandQuads(TexturedVertex* out) const
{
    for (int i = 0; i < _numQuads; ++i) {
        const TexturedQuad& quad = _quads[static_cast<size_t>(i)];
        out[0] = quad.tl;
        out[1] = quad.bl;
        out[2] = quad.tr;
        out[3] = quad.br;
        out[4] = quad.tr;
        out[5] = quad.bl;
        out += VERTICES_PER_QUAD;
    }
}

void Renderer::uploadQuads()
{
    const GLsizeiptr bytes = kQuadBytes * _numQuads;
    glBindBuffer(GL_ARRAY_BUFFER, _quadVBO);
    if (_useVAO) {
        // Respecified first so the driver need not wait for the last frame's use of it.
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
        void* mapped = GLExtensions::mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
        if (mapped != nullptr) {
            expandQuads(static_cast<TexturedVertex*>(mapped));
            GLExtensions::unmapBuffer(GL_ARRAY_BUFFER);
        } else {
            _vertices.resize(static_cast<size_t>(VBO_SIZE) * VERTICES_PER_QUAD);
            expandQuads(_vertices.data());
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, _vertices.data());
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // The vertex array stays bound for the draws that follow; drawBatchedQuads unbinds it.
        GL::bindVAO(_quadVAO);
    } else {
        expandQuads(_vertices.data());
        // The buffer is left bound because the attribute pointers set next refer to it;
        // drawBatchedQuads unbinds it after drawing.
        glBufferData(GL_ARRAY_BUFFER, bytes, _vertices.data(), GL_DYNAMIC_DRAW);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setupVertexAttribPointers();
    }
}

void Renderer::drawBatchedQuads()
{
    if (_numQuads <= 0 || _batchedQuadCommands.empty()) {
        return;
    }
    uploadQuads();

    // startQuad tracks where each run begins in the uploaded vertices. Entries with ids 7, 7, 0, 0
    // and 3, 2, 1, 1 quads give three runs and a single: draws of 5, 1 and 1 quads starting at 0,
    // 5 and 6.
    int startQuad = 0;
    const size_t batched = _batchedQuadCommands.size();
    for (size_t first = 0; first < batched;) {
        // One draw for each run of neighbours of one non-zero material.
        const BatchedQuads& head = _batchedQuadCommands[first];
        const uint32_t materialID = head.command->getMaterialID();
        int quadsToDraw = head.quadCount;
        bool white = head.white;
        size_t end = first + 1;
        while (materialID != 0 && end < batched && _batchedQuadCommands[end].command->getMaterialID() == materialID) {
            quadsToDraw += _batchedQuadCommands[end].quadCount;
            // One draw uses one program, so a single tinted entry makes the whole run use the
            // command's own material.
            white = white && _batchedQuadCommands[end].white;
            ++end;
        }
        // Id 0 stands for a material that must not be shared, so it is applied for each entry even
        // when the previous id was 0 as well.
        if (materialID != _lastMaterialID || materialID == 0 || white != _lastMaterialWhite) {
            useMaterial(head.command, white);
            _lastMaterialID = materialID;
            _lastMaterialWhite = white;
        }
        // Splits a long run into draws of at most QUADS_PER_DRAW quads. They share one material,
        // so the run still counts as one batch below.
        for (int done = 0; done < quadsToDraw; done += QUADS_PER_DRAW) {
            const int quads = std::min(QUADS_PER_DRAW, quadsToDraw - done);
            glDrawArrays(GL_TRIANGLES, (startQuad + done) * VERTICES_PER_QUAD, quads * VERTICES_PER_QUAD);
        }
        _drawnBatches += 1;
        _drawnVertices += static_cast<uint64_t>(quadsToDraw) * 6;
        startQuad += quadsToDraw;
        first = end;
    }

    if (_useVAO) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    _batchedQuadCommands.clear();
    _numQuads = 0;
}

void Renderer::useMaterial(const QuadCommand* command, bool white)
{
    // White vertices multiply the texel by 1.0, so a program without the colour gives the same
    // pixels with less work. A null result falls back to the command's own program state.
    GLProgram* program = white ? whiteQuadProgram(command) : nullptr;
    if (program == nullptr) {
        command->useMaterial();
        return;
    }
    const BlendFunc blend = command->getBlendType();
    GL::bindTexture2D(command->getTextureID());
    GL::blendFunc(blend.src, blend.dst);
    program->use();
    program->setUniformsForBuiltins(command->getModelView());
}

GLProgram* Renderer::whiteQuadProgram(const QuadCommand* command)
{
    // Only the default sprite program with nothing of its own has a colour-free twin.
    if (!isPlainSpriteProgram(command)) {
        return nullptr;
    }
    if (!_plainTextureProgramTried) {
        // Set before compiling, so a failure is not retried for every white batch; the pointer
        // then stays null and useMaterial keeps using the default program.
        _plainTextureProgramTried = true;
        auto* program = new GLProgram();
        program->setName("Renderer white quads");
        const bool compiled = program->initWithByteArrays(shaders::PositionTextureNoMVPVert,
            shaders::PositionTextureFrag);
        if (compiled && program->link()) {
            program->updateUniforms();
            _plainTextureProgram = program;
        } else {
            program->release();
        }
    }
    return _plainTextureProgram;
}

void Renderer::flush()
{
    drawBatchedQuads();
    // Code that runs after a flush may bind other programs and textures, so the next quads must
    // apply their material afresh.
    _lastMaterialID = 0;
    _lastMaterialWhite = false;
    endMeshBatch();
}

void Renderer::clean()
{
    for (RenderQueue& queue : _renderGroups) {
        queue.clear();
    }
    _batchedQuadCommands.clear();
    _numQuads = 0;
    _lastMaterialID = 0;
    // Dropped without postBatchDraw: after drawing, flush has already closed the batch, and
    // without a GL view none was opened. Keeping the pointer could leave it dangling, as commands
    // belong to their nodes.
    _lastBatchedMeshCommand = nullptr;
}

// Tests the box around the transformed rectangle (0, 0) to size against the window, with both
// centres measured from the window's centre. In an 800 wide window, a 100 wide rectangle moved to
// x 850 has its centre at 500 and reaches 50 to each side; 450 is not below 400, so it is hidden.
bool Renderer::checkVisibility(const Mat4& transform, const Size& size) const
{
    const Size winSize = RenderContext::winSize();
    const float halfWidth = winSize.width * 0.5f;
    const float halfHeight = winSize.height * 0.5f;
    const float hx = size.width * 0.5f;
    const float hy = size.height * 0.5f;

    Vec4 world;
    transform.transformVector(Vec4(hx, hy, 0.0f, 1.0f), &world);
    world.x -= halfWidth;
    world.y -= halfHeight;

    const float* m = transform.m;
    // Half the box's width and height. Opposite corners mirror each other about the centre, so
    // checking two neighbouring corners covers all four, also under rotation or negative scale.
    const float extentX = std::max(std::fabs(hx * m[0] + hy * m[4]), std::fabs(hx * m[0] - hy * m[4]));
    const float extentY = std::max(std::fabs(hx * m[1] + hy * m[5]), std::fabs(hx * m[1] - hy * m[5]));
    return std::fabs(world.x) - extentX < halfWidth && std::fabs(world.y) - extentY < halfHeight;
}

} // namespace engine
