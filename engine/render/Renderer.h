#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Mat4.h"
#include "engine/core/Size.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/TexturedQuad.h"

namespace engine {

class GLProgram;
class GroupCommandManager;
class MeshCommand;
class QuadCommand;

// Collects the frame's render commands, sorts them by global order, merges consecutive
// quad commands of one material into single batches from one large vertex buffer, runs
// every other command in place and counts batches and vertices.
//
// A batch reaches the driver as two triangles of six vertices per quad, unindexed, in
// draws of at most QUADS_PER_DRAW quads: llvmpipe then sees each quad as one rectangle
// and fills it on its fast path (indexed draws, and draws it has to split itself, lose
// that pairing). A batch counts once however many draws it takes. Quads that cannot
// change a pixel (transparent, under a blend that then keeps the target) are not drawn.
class Renderer {
public:
    static constexpr int DEFAULT_RENDER_QUEUE = 0;
    // Quads of the batch buffer.
    static constexpr int VBO_SIZE = 10922;
    static constexpr int VERTICES_PER_QUAD = 6;
    // 4092 vertices: llvmpipe cuts longer draws at 4095 vertices, mid-quad.
    static constexpr int QUADS_PER_DRAW = 682;
    static constexpr int BATCH_QUADCOMMAND_RESERVE_SIZE = 64;

    // Makes no GL call.
    Renderer();
    ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Creates the GL buffers; a GL context must be current. Nothing is drawn before.
    void initGLView();

    // Queues into the render queue on top of the group stack.
    void addCommand(RenderCommand* command);
    void pushGroup(int renderQueueID);
    void popGroup();
    // A new empty render queue; its index.
    int createRenderQueue();
    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }

    // Draws and then forgets every queued command.
    void render();

    // Whether a box of the size under the transform overlaps the window.
    bool checkVisibility(const Mat4& transform, const Size& size) const;

    uint64_t getDrawnBatches() const { return _drawnBatches; }
    uint64_t getDrawnVertices() const { return _drawnVertices; }
    void addDrawnBatches(uint64_t number) { _drawnBatches += number; }
    void addDrawnVertices(uint64_t number) { _drawnVertices += number; }

    size_t getRenderQueueCount() const { return _renderGroups.size(); }
    bool usesVAO() const { return _useVAO; }

private:
    struct BatchedQuads {
        QuadCommand* command;
        int quadCount;
        // Every vertex colour is opaque white.
        bool white;
    };

    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();
    void setupVertexAttribPointers();

    void visitRenderQueue(int renderQueueID);
    void queueQuads(QuadCommand* command);
    void visitMesh(MeshCommand* command);
    static void convertToWorldCoordinates(TexturedQuad* quads, ptrdiff_t quadCount, const Mat4& modelView);
    void uploadQuads();
    // The batched quads as six vertices each (tl bl tr, br tr bl) into out.
    void expandQuads(TexturedVertex* out) const;
    void drawBatchedQuads();
    // Applies the command's material; with white quads of the default sprite program,
    // the same drawing without the per-vertex colour.
    void useMaterial(const QuadCommand* command, bool white);
    GLProgram* whiteQuadProgram(const QuadCommand* command);
    void endMeshBatch();
    void flush();
    void clean();

    std::vector<int> _commandGroupStack;
    std::vector<RenderQueue> _renderGroups;
    // Queues being drawn right now: a group that names one of them is not entered again.
    std::vector<bool> _visiting;
    uint32_t _lastMaterialID = 0;
    bool _lastMaterialWhite = false;
    // Made on first use; null when it failed.
    GLProgram* _plainTextureProgram = nullptr;
    bool _plainTextureProgramTried = false;
    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<BatchedQuads> _batchedQuadCommands;
    std::vector<TexturedQuad> _quads;
    std::vector<TexturedVertex> _vertices; // staging when the buffer cannot be mapped
    GLuint _quadVAO = 0;
    GLuint _quadVBO = 0;
    int _numQuads = 0;
    bool _glViewAssigned = false;
    bool _useVAO = false;
    uint64_t _drawnBatches = 0;
    uint64_t _drawnVertices = 0;
    GroupCommandManager* _groupCommandManager = nullptr;
};

} // namespace engine
