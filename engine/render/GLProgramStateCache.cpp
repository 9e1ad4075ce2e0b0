/*
 * Creates program states on demand and shares them by program pointer. A state retains its
 * program, so a key's address cannot pass to another program while its entry exists.
 */
#include "engine/render/GLProgramStateCache.h"

#include <new>

#include "engine/render/GLProgramState.h"

namespace engine {

namespace {

GLProgramStateCache* s_sharedCache = nullptr;

} // namespace

GLProgramStateCache* GLProgramStateCache::getInstance()
{
    if (s_sharedCache == nullptr) {
        s_sharedCache = new GLProgramStateCache();
    }
    return s_sharedCache;
}

void GLProgramStateCache::destroyInstance()
{
    delete s_sharedCache;
    s_sharedCache = nullptr;
}

GLProgramStateCache::~GLProgramStateCache()
{
    removeAllGLProgramState();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program)
{
    if (program == nullptr) {
        return nullptr;
    }
    const auto found = _states.find(program);
    if (found != _states.end()) {
        return found->second;
    }
    auto* state = new (std::nothrow) GLProgramState();
    if (state == nullptr) {
        return nullptr;
    }
    if (!state->init(program)) {
        state->release();
        return nullptr;
    }
    // Only an initialised state is stored; the entry takes over the reference from new.
    _states.emplace(program, state);
    return state;
}

// A state retained elsewhere lives on, but the next request for its program creates a different
// one.
void GLProgramStateCache::removeAllGLProgramState()
{
    for (auto& entry : _states) {
        entry.second->release();
    }
    _states.clear();
}

} // namespace engine
