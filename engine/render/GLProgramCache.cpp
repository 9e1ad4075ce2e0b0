/*
 * Hands out the engine's ready-made shader programs by name and builds each one when it is first
 * asked for. getGLProgram looks in _programs, then in the kBuiltins table, and passes a match to
 * addDefaultGLProgram, which stores what loadDefaultGLProgram compiled and linked.
 * loadDefaultGLPrograms does the same for the whole table ahead of time. Building makes GL calls,
 * so a context must be current on a first request. The cache itself is one shared object, created
 * on demand and dropped by destroyInstance.
 */
#include "engine/render/GLProgramCache.h"

#include "engine/render/GLProgram.h"
#include "engine/render/ShaderSources.h"

namespace engine {

namespace {

GLProgramCache* s_sharedCache = nullptr;

// One row of the built-in table. The row number is the type that loadDefaultGLProgram compares
// with the TYPE_ constants, so rows must stay in the order of that enum. The sources are read
// through their addresses only when a program is built.
struct BuiltinProgram {
    const char* name;
    const char* const* vertexSource;
    const char* const* fragmentSource;
};

// Sources are referred to by address: their values are set during static initialisation
// of another file.
const BuiltinProgram kBuiltins[GLProgramCache::TYPE_MAX] = {
    {"ShaderPositionTextureColor", &shaders::PositionTextureColorVert, &shaders::PositionTextureColorFrag},
    {"ShaderPositionTextureColor_noMVP", &shaders::PositionTextureColorNoMVPVert, &shaders::PositionTextureColorFrag},
    {"ShaderPositionTextureColorAlphaTest", &shaders::PositionTextureColorVert,
        &shaders::PositionTextureColorAlphaTestFrag},
    {"ShaderPositionTextureColorAlphaTest_NoMV", &shaders::PositionTextureColorNoMVPVert,
        &shaders::PositionTextureColorAlphaTestFrag},
    {"ShaderPositionColor", &shaders::PositionColorVert, &shaders::PositionColorFrag},
    {"ShaderPositionColor_noMVP", &shaders::PositionTextureColorNoMVPVert, &shaders::PositionColorFrag},
    {"ShaderPositionTexture", &shaders::PositionTextureVert, &shaders::PositionTextureFrag},
    {"ShaderPositionTexture_uColor", &shaders::PositionTextureVert, &shaders::PositionTextureUColorFrag},
    {"ShaderPositionTextureA8Color", &shaders::PositionTextureColorVert, &shaders::PositionTextureA8ColorFrag},
    {"ShaderPosition_uColor", &shaders::PositionUColorVert, &shaders::PositionColorFrag},
    {"ShaderPositionLengthTextureColor", &shaders::PositionLengthTextureColorVert,
        &shaders::PositionLengthTextureColorFrag},
    {"ShaderLabelDFNormal", &shaders::PositionTextureColorVert, &shaders::LabelDistanceFieldNormalFrag},
    {"ShaderLabelDFGlow", &shaders::PositionTextureColorVert, &shaders::LabelDistanceFieldGlowFrag},
    {"ShaderLabelNormal", &shaders::PositionTextureColorVert, &shaders::LabelNormalFrag},
    {"ShaderLabelOutline", &shaders::PositionTextureColorVert, &shaders::LabelOutlineFrag},
    {"Shader3DPosition", &shaders::PositionTexture3DVert, &shaders::Color3DFrag},
    {"Shader3DPositionTexture", &shaders::PositionTexture3DVert, &shaders::ColorTexture3DFrag},
    {"Shader3DSkinPositionTexture", &shaders::SkinPositionTexture3DVert, &shaders::ColorTexture3DFrag},
    {"ShaderPositionTextureA8Color_noMVP", &shaders::PositionTextureColorNoMVPVert,
        &shaders::PositionTextureA8ColorFrag},
};

} // namespace

GLProgramCache* GLProgramCache::getInstance()
{
    if (s_sharedCache == nullptr) {
        s_sharedCache = new GLProgramCache();
    }
    return s_sharedCache;
}

void GLProgramCache::destroyInstance()
{
    if (s_sharedCache != nullptr) {
        s_sharedCache->release();
        // Cleared so that the next getInstance makes a new cache instead of returning the old
        // pointer.
        s_sharedCache = nullptr;
    }
}

GLProgramCache::~GLProgramCache()
{
    for (auto& entry : _programs) {
        // addDefaultGLProgram stores what new returned without a retain, so this single release
        // matches that creation.
        entry.second->release();
    }
}

const char* GLProgramCache::nameOfType(int type)
{
    return type >= 0 && type < TYPE_MAX ? kBuiltins[type].name : nullptr;
}

// Though const, it may add to _programs: the first request for a built-in name compiles it, later
// ones only look it up. An unknown name gives null and is not remembered.
GLProgram* GLProgramCache::getGLProgram(const std::string& name) const
{
    const auto found = _programs.find(name);
    if (found != _programs.end()) {
        return found->second;
    }
    for (int type = 0; type < TYPE_MAX; ++type) {
        if (name == kBuiltins[type].name) {
            return addDefaultGLProgram(type);
        }
    }
    return nullptr;
}

void GLProgramCache::loadDefaultGLPrograms()
{
    for (int type = 0; type < TYPE_MAX; ++type) {
        // Programs already handed out stay in place. Without this test a new one would be built,
        // emplace would keep the old entry, and nothing would own the new program.
        if (_programs.count(kBuiltins[type].name) == 0) {
            addDefaultGLProgram(type);
        }
    }
}

// Expects a type inside the table, whose name is not in the map yet; both callers see to that.
GLProgram* GLProgramCache::addDefaultGLProgram(int type) const
{
    auto* program = new GLProgram();
    loadDefaultGLProgram(program, type);
    // A program that failed is kept all the same (it draws nothing), so callers that
    // ask for it by name never get null; the failure is in the log.
    _programs.emplace(kBuiltins[type].name, program);
    return program;
}

// Runs the whole build in the order GLProgram needs. A shader that does not compile does not stop
// it: linking still runs, and the result is false.
bool GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type) const
{
    if (type < 0 || type >= TYPE_MAX) {
        return false;
    }
    const BuiltinProgram& builtin = kBuiltins[type];
    program->setName(builtin.name);
    const bool compiled = program->initWithByteArrays(*builtin.vertexSource, *builtin.fragmentSource);
    // This shader names its position "aVertex", which link does not bind by itself. The binding
    // must come after initWithByteArrays, which creates the program object, and before link, which
    // applies it.
    if (type == TYPE_POSITION_U_COLOR) {
        program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    }
    if (type == TYPE_POSITION_LENGTH_TEXTURE_COLOR) {
        // Draw nodes feed its texture coordinates at the fixed texture-coordinate slot.
        program->bindAttribLocation("a_texcoord", GLProgram::VERTEX_ATTRIB_TEX_COORD);
    }
    const bool linked = program->link();
    // Built-in locations can be read only once the program is linked.
    program->updateUniforms();
    return compiled && linked;
}

} // namespace engine
