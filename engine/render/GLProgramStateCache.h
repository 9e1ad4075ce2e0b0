#pragma once

#include <unordered_map>

namespace engine {

class GLProgram;
class GLProgramState;

// Exactly one program state per program; each entry holds one reference to its state
// (the state itself keeps its program alive).
class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    static void destroyInstance();

    // The state of the program, created on first request; null for a null program.
    GLProgramState* getGLProgramState(GLProgram* program);
    void removeAllGLProgramState();

    ~GLProgramStateCache();

private:
    GLProgramStateCache() = default;

    std::unordered_map<GLProgram*, GLProgramState*> _states;
};

} // namespace engine
