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
// quad commands of one material into single indexed draws from one large vertex buffer,
// runs every other command in place and counts draw calls and vertices.
class Renderer {
public:
    static constexpr int DEFAULT_RENDER_QUEUE = 0;
    // Quads of the batch buffer: 6 indices each must stay addressable by 16-bit indices.
    static constexpr int VBO_SIZE = 10922;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6;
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

    void setupIndices();
    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();
    void setupVertexAttribPointers();

    void visitRenderQueue(int renderQueueID);
    void queueQuads(QuadCommand* command);
    void visitMesh(MeshCommand* command);
    static void convertToWorldCoordinates(TexturedQuad* quads, ptrdiff_t quadCount, const Mat4& modelView);
    void uploadQuads();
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
    std::vector<GLushort> _indices;
    GLuint _quadVAO = 0;
    GLuint _buffersVBO[2] = {0, 0};
    int _numQuads = 0;
    bool _glViewAssigned = false;
    bool _useVAO = false;
    uint64_t _drawnBatches = 0;
    uint64_t _drawnVertices = 0;
    GroupCommandManager* _groupCommandManager = nullptr;
};

} // namespace engine
