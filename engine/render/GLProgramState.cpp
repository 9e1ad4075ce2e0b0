/*
 * Keeps values for a program's uniforms and vertex attributes and replays them into GL before a
 * draw. init builds the records from what the program reports, the setters find a record by name
 * and change it, and apply selects the program, then sends attributes and uniforms. The attribute
 * mask ties these together: setters add bits to it, and the first applyGLProgram after init
 * rebuilds it. When the steps are called one by one, applyGLProgram has to come first.
 */
#include "engine/render/GLProgramState.h"

#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramStateCache.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/VertexAttrib.h"

namespace engine {

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(name);
    if (program == nullptr) {
        return nullptr;
    }
    return GLProgramStateCache::getInstance()->getGLProgramState(program);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glprogram)
{
    return GLProgramStateCache::getInstance()->getGLProgramState(glprogram);
}

GLProgramState::~GLProgramState()
{
    if (_glprogram != nullptr) {
        _glprogram->release();
    }
}

bool GLProgramState::init(GLProgram* glprogram)
{
    if (glprogram == nullptr) {
        return false;
    }
    // The destructor gives this reference back, so the program stays alive as long as the records
    // built from it.
    assignRetained(_glprogram, glprogram);
    _uniforms.clear();
    _uniformsByName.clear();
    _attributes.clear();

    for (const auto& entry : glprogram->getVertexAttribs()) {
        _attributes.emplace(entry.first, VertexAttribValue(glprogram->getVertexAttrib(entry.first)));
    }
    // Lookup takes two steps, name to location and location to value: a uniform u_tint at location
    // 3 is stored as _uniformsByName["u_tint"] = 3 with its value under _uniforms[3].
    for (const auto& entry : glprogram->getUniforms()) {
        Uniform* uniform = glprogram->getUniform(entry.first);
        _uniforms.emplace(uniform->location, UniformValue(uniform, glprogram));
        _uniformsByName[entry.first] = uniform->location;
    }
    _uniformAttributeValueDirty = true;
    return true;
}

void GLProgramState::refreshRecords()
{
    for (const auto& entry : _uniformsByName) {
        _uniforms[entry.second].setUniform(_glprogram->getUniform(entry.first));
    }
    // Starts from zero, so a bit survives only if its attribute still reports itself enabled.
    _vertexAttribsFlags = 0;
    for (auto& entry : _attributes) {
        VertexAttrib* attribute = _glprogram->getVertexAttrib(entry.first);
        entry.second.setVertexAttrib(attribute);
        // Shifting a 32-bit value by 32 or more is undefined, hence the index limit. Enabled
        // attributes at 0 and 2 give 1 | 4 = 5.
        if (entry.second.isEnabled() && attribute != nullptr && attribute->index < 32) {
            _vertexAttribsFlags |= 1u << attribute->index;
        }
    }
    _uniformAttributeValueDirty = false;
}

// Only adds a bit. Once refreshRecords has cleared the dirty flag, this is the one way a newly set
// attribute gets into the mask.
void GLProgramState::markEnabled(const VertexAttribValue& value)
{
    // Known at once, so a mesh can record its attributes before its first draw.
    const VertexAttrib* attribute = value.getVertexAttrib();
    if (attribute != nullptr && attribute->index < 32) {
        _vertexAttribsFlags |= 1u << attribute->index;
    }
}

// The program goes first because GL writes uniforms to the program in use, and because
// applyGLProgram may rebuild the mask that applyAttributes reads.
void GLProgramState::apply(const Mat4& modelView)
{
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView)
{
    if (_glprogram == nullptr) {
        return;
    }
    if (_uniformAttributeValueDirty) {
        refreshRecords();
    }
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags)
{
    // With an empty mask the arrays already enabled in GL stay as they are; nothing is switched
    // off here.
    if (_vertexAttribsFlags == 0) {
        return;
    }
    // A caller that passes false must have enabled the needed arrays itself.
    if (applyAttribFlags) {
        GL::enableVertexAttribs(_vertexAttribsFlags);
    }
    for (auto& entry : _attributes) {
        entry.second.apply();
    }
}

void GLProgramState::applyUniforms()
{
    for (auto& entry : _uniforms) {
        entry.second.apply();
    }
}

UniformValue* GLProgramState::getUniformValue(const std::string& name)
{
    const auto location = _uniformsByName.find(name);
    if (location == _uniformsByName.end()) {
        return nullptr;
    }
    // The pointer returned reaches into the map. Growing an unordered_map leaves its elements in
    // place, so it stays valid until init clears the records or the state is destroyed.
    const auto value = _uniforms.find(location->second);
    return value != _uniforms.end() ? &value->second : nullptr;
}

VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& name)
{
    const auto found = _attributes.find(name);
    return found != _attributes.end() ? &found->second : nullptr;
}

void GLProgramState::setUniformInt(const std::string& name, int value)
{
    if (UniformValue* uniform = getUniformValue(name)) {
        uniform->setInt(value);
    }
}

void GLProgramState::setUniformFloat(const std::string& name, float value)
{
    if (UniformValue* uniform = getUniformValue(name)) {
        uniform->setFloat(value);
    }
}

void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value)
{
    if (UniformValue* uniform = getUniformValue(name)) {
        uniform->setVec4(value);
    }
}

void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value)
{
    if (UniformValue* uniform = getUniformValue(name)) {
        uniform->setMat4(value);
    }
}

void GLProgramState::setUniformTexture(const std::string& name, GLuint textureId, GLuint textureUnit)
{
    if (UniformValue* uniform = getUniformValue(name)) {
        uniform->setTexture(textureId, textureUnit);
    }
}

void GLProgramState::setUniformCallback(const std::string& name, const UniformValue::Callback& callback)
{
    if (UniformValue* uniform = getUniformValue(name)) {
        uniform->setCallback(callback);
    }
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
    GLsizei stride, const GLvoid* pointer)
{
    if (VertexAttribValue* attribute = getVertexAttribValue(name)) {
        attribute->setPointer(size, type, normalized, stride, pointer);
        markEnabled(*attribute);
    }
}

void GLProgramState::setVertexAttribCallback(const std::string& name, const VertexAttribValue::Callback& callback)
{
    if (VertexAttribValue* attribute = getVertexAttribValue(name)) {
        attribute->setCallback(callback);
        markEnabled(*attribute);
    }
}

} // namespace engine
