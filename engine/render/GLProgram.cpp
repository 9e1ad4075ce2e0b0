/*
 * Builds a GL program from shader text, finds out which inputs it has, and feeds it uniform
 * values. The order is initWithByteArrays, then any extra bindAttribLocation, then link, then
 * updateUniforms; each step uses what the one before left in the program object. Uniforms split
 * into two groups by prefix: the built-in ones are kept by index and filled by
 * setUniformsForBuiltins, the rest are kept by name for getUniform. The setters pass through
 * updateUniformLocation, whose stored bytes decide whether GL is called, and they act on the
 * program in use, so use() comes before them.
 */
#include "engine/render/GLProgram.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/RenderContext.h"

namespace engine {

const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
// Carries the built-in prefix but has no index, so parseUniforms leaves it out and getUniform
// returns null for it; getUniformLocation still finds it.
const char* const GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "ENG_alpha_value";
// updateUniforms stores the location of name i at index i, so a new name and its enum value must
// go in at the same position.
const char* const GLProgram::BUILTIN_UNIFORM_NAMES[UNIFORM_MAX] = {
    "ENG_PMatrix",
    "ENG_MVMatrix",
    "ENG_MVPMatrix",
    "ENG_Time",
    "ENG_SinTime",
    "ENG_CosTime",
    "ENG_Random01",
    "ENG_Texture0",
    "ENG_Texture1",
    "ENG_Texture2",
    "ENG_Texture3",
};

namespace {

// Samplers as in the fragment header, or a program's two declarations of one would differ.
const char* const kVertexPrecision = "precision highp float;\n"
                                     "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
                                     "precision highp sampler2D;\n"
                                     "#endif\n";
// High precision wherever the GPU has it, samplers too: llvmpipe lowers medium and low
// precision to 16-bit floats and then leaves its fast path for 2D texturing.
const char* const kFragmentPrecision = "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
                                       "precision highp float;\n"
                                       "precision highp sampler2D;\n"
                                       "#else\n"
                                       "precision mediump float;\n"
                                       "#endif\n";
// Put in front of both shaders, so sources use these names without declaring them. Those a program
// does not use are not active after linking, and their location is then -1.
const char* const kUniformHeader = "uniform mat4 ENG_PMatrix;\n"
                                   "uniform mat4 ENG_MVMatrix;\n"
                                   "uniform mat4 ENG_MVPMatrix;\n"
                                   "uniform vec4 ENG_Time;\n"
                                   "uniform vec4 ENG_SinTime;\n"
                                   "uniform vec4 ENG_CosTime;\n"
                                   "uniform vec4 ENG_Random01;\n"
                                   "uniform sampler2D ENG_Texture0;\n"
                                   "uniform sampler2D ENG_Texture1;\n"
                                   "uniform sampler2D ENG_Texture2;\n"
                                   "uniform sampler2D ENG_Texture3;\n"
                                   "//ENG INCLUDES END\n\n";

// parseUniforms skips names that begin with this, so a user uniform must not start with it if
// getUniform is to find it.
constexpr const char* kBuiltinPrefix = "ENG_";

std::string shaderInfoLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The length counts the closing null, so 1 is an empty log.
    if (length <= 1) {
        return "(no info log)";
    }
    std::string text(static_cast<size_t>(length), '\0');
    glGetShaderInfoLog(shader, length, nullptr, &text[0]);
    // Drops the closing null that GL wrote into the string: a reported length of 5 leaves 4
    // characters.
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::string programInfoLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) {
        return "(no info log)";
    }
    std::string text(static_cast<size_t>(length), '\0');
    glGetProgramInfoLog(program, length, nullptr, &text[0]);
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace

GLProgram::~GLProgram()
{
    // link already deletes the shaders, so some are left here only if it did not run after the
    // last initWithByteArrays.
    deleteShaders();
    if (_program != 0) {
        GL::deleteProgram(_program);
    }
}

bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource)
{
    // A second call starts over with a new program object; locations and pointers taken from the
    // old one no longer apply.
    if (_program != 0) {
        deleteShaders();
        GL::deleteProgram(_program);
    }
    _program = glCreateProgram();
    _vertShader = 0;
    _fragShader = 0;
    // A failure returns before anything is attached, but _program exists already, so link can
    // still be called and will report its own failure.
    if (vertexSource != nullptr && !compileShader(&_vertShader, GL_VERTEX_SHADER, vertexSource)) {
        return false;
    }
    if (fragmentSource != nullptr && !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fragmentSource)) {
        return false;
    }
    if (_vertShader != 0) {
        glAttachShader(_program, _vertShader);
    }
    if (_fragShader != 0) {
        glAttachShader(_program, _fragShader);
    }
    // Uniforms of a new program start at zero. Bytes remembered from an earlier program could
    // match a new value and hold back an upload that is needed.
    _uniformValueCache.clear();
    return true;
}

bool GLProgram::compileShader(GLuint* shader, GLenum type, const char* source)
{
    if (source == nullptr) {
        return false;
    }
    // The precision lines come first because the header declares float matrices and samplers, and
    // a fragment shader has no default precision for float. As this text precedes the source, the
    // source cannot hold a #version line, which must come before everything else.
    const GLchar* sources[] = {
        type == GL_VERTEX_SHADER ? kVertexPrecision : kFragmentPrecision,
        kUniformHeader,
        source,
    };
    *shader = glCreateShader(type);
    // Null lengths tell GL that each of the three strings ends at its null character.
    glShaderSource(*shader, 3, sources, nullptr);
    glCompileShader(*shader);

    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        log("GLProgram \"%s\": the %s shader does not compile: %s", _name.c_str(),
            type == GL_VERTEX_SHADER ? "vertex" : "fragment", shaderInfoLog(*shader).c_str());
        return false;
    }
    return true;
}

// Takes effect at the next link; a program that is already linked keeps its locations.
void GLProgram::bindAttribLocation(const std::string& attributeName, GLuint index)
{
    glBindAttribLocation(_program, index, attributeName.c_str());
}

void GLProgram::bindPredefinedVertexAttribs()
{
    // These fixed slots let vertex data be set up the same way for different programs. Binding a
    // name the shader does not declare is no error.
    bindAttribLocation(ATTRIBUTE_NAME_POSITION, VERTEX_ATTRIB_POSITION);
    bindAttribLocation(ATTRIBUTE_NAME_COLOR, VERTEX_ATTRIB_COLOR);
    bindAttribLocation(ATTRIBUTE_NAME_TEX_COORD, VERTEX_ATTRIB_TEX_COORD);
    bindAttribLocation(ATTRIBUTE_NAME_NORMAL, VERTEX_ATTRIB_NORMAL);
}

// Links, then rebuilds the attribute and uniform tables whether or not linking succeeded, so
// entries of an earlier link do not survive a failed one.
bool GLProgram::link()
{
    bindPredefinedVertexAttribs();
    glLinkProgram(_program);

    GLint status = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    const bool linked = status == GL_TRUE;
    if (!linked) {
        log("GLProgram \"%s\": link failed: %s", _name.c_str(), programInfoLog(_program).c_str());
    }

    parseVertexAttribs();
    parseUniforms();
    // The linked program no longer needs the shader objects. They are still attached, so GL frees
    // them when the program itself is deleted.
    deleteShaders();
    return linked;
}

void GLProgram::deleteShaders()
{
    if (_vertShader != 0) {
        glDeleteShader(_vertShader);
        _vertShader = 0;
    }
    if (_fragShader != 0) {
        glDeleteShader(_fragShader);
        _fragShader = 0;
    }
}

void GLProgram::parseVertexAttribs()
{
    _vertexAttribs.clear();
    GLint count = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &count);
    if (count <= 0) {
        return;
    }
    GLint maxLength = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    // Room for the longest name and one character more; a reported length of 0 still gives a
    // buffer of 2.
    std::vector<GLchar> name(static_cast<size_t>(maxLength > 0 ? maxLength : 1) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        VertexAttrib attribute;
        GLsizei length = 0;
        glGetActiveAttrib(_program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &attribute.size,
            &attribute.type, name.data());
        // The length GL returns leaves out the closing null, so the name is cut to its exact size
        // even though the buffer still holds characters of longer names.
        attribute.name.assign(name.data(), static_cast<size_t>(length));
        attribute.index = static_cast<GLuint>(glGetAttribLocation(_program, attribute.name.c_str()));
        _vertexAttribs[attribute.name] = attribute;
    }
}

// Fills _userUniforms with the active uniforms outside the built-in prefix. Clearing the map first
// is what ends the life of pointers handed out by getUniform.
void GLProgram::parseUniforms()
{
    _userUniforms.clear();
    GLint count = 0;
    GLint maxLength = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (count < 1 || maxLength < 1) {
        return;
    }
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        Uniform uniform;
        GLsizei length = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &uniform.size,
            &uniform.type, name.data());
        uniform.name.assign(name.data(), static_cast<size_t>(length));
        if (uniform.name.compare(0, std::strlen(kBuiltinPrefix), kBuiltinPrefix) == 0) {
            continue;
        }
        // An array is reported with an index ("u_matrixPalette[0]"): keep the bare name.
        if (uniform.size > 1 && maxLength > 3) {
            // Searches from the end so that only the last index goes: "a[1].b[0]" becomes
            // "a[1].b".
            const size_t bracket = uniform.name.rfind('[');
            if (bracket != std::string::npos) {
                uniform.name.erase(bracket);
            }
        }
        uniform.location = glGetUniformLocation(_program, uniform.name.c_str());
        // Takes one pending error flag off GL, so that it does not turn up at a later check.
        glGetError();
        _userUniforms[uniform.name] = uniform;
    }
}

// Must follow link, since locations are set there. A location of -1 means the program does not use
// that uniform, and the flags built from this let setUniformsForBuiltins skip the work for it.
void GLProgram::updateUniforms()
{
    for (int i = 0; i < UNIFORM_MAX; ++i) {
        _builtInUniforms[i] = glGetUniformLocation(_program, BUILTIN_UNIFORM_NAMES[i]);
    }
    _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
    _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 || _builtInUniforms[UNIFORM_SIN_TIME] != -1
        || _builtInUniforms[UNIFORM_COS_TIME] != -1;
    _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

    // glUniform calls act on the program in use, so this one has to be current before the samplers
    // are set; it stays current afterwards.
    use();
    for (int unit = 0; unit < 4; ++unit) {
        // Relies on the four sampler indices being consecutive: unit 2 reads index 7 + 2 = 9,
        // which is UNIFORM_SAMPLER2.
        const GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1) {
            setUniformLocationWith1i(location, unit);
        }
    }
}

void GLProgram::use()
{
    GL::useProgram(_program);
}

void GLProgram::setUniformsForBuiltins()
{
    setUniformsForBuiltins(RenderContext::modelViewMatrix());
}

// Sends the built-in values this program uses. It does not call use() itself, so the program must
// be current already.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView)
{
    const Mat4 projection = RenderContext::projectionMatrix();
    if (_flags.usesP) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    }
    if (_flags.usesMV) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    }
    if (_flags.usesMVP) {
        Mat4 mvp;
        Mat4::multiply(projection, modelView, &mvp);
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }
    // One flag covers three uniforms, so some of the locations below may be -1;
    // updateUniformLocation turns those away.
    if (_flags.usesTime) {
        const float t = RenderContext::elapsedTime();
        // At t = 2 this sends 0.2, 2, 4 and 8.
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], t / 10.0f, t, t * 2.0f, t * 4.0f);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], t * 0.125f, t * 0.25f, t * 0.5f, std::sin(t));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], t * 0.125f, t * 0.25f, t * 0.5f, std::cos(t));
    }
    if (_flags.usesRandom) {
        // Only programs that declare the uniform draw from rand(): the game's draws share it.
        constexpr float scale = 1.0f / 2147483648.0f;
        // Separate statements fix the order of the four draws; as arguments of one call they could
        // be evaluated in any order. A draw of 1073741824 gives 0.5.
        const float x = static_cast<float>(std::rand()) * scale;
        const float y = static_cast<float>(std::rand()) * scale;
        const float z = static_cast<float>(std::rand()) * scale;
        const float w = static_cast<float>(std::rand()) * scale;
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], x, y, z, w);
    }
}

Uniform* GLProgram::getUniform(const std::string& name)
{
    const auto found = _userUniforms.find(name);
    return found != _userUniforms.end() ? &found->second : nullptr;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name)
{
    const auto found = _vertexAttribs.find(name);
    return found != _vertexAttribs.end() ? &found->second : nullptr;
}

// Asks GL on every call instead of the tables, so it also finds built-in names; -1 when the name
// is not active.
GLint GLProgram::getUniformLocation(const std::string& name) const
{
    return glGetUniformLocation(_program, name.c_str());
}

// Compares raw bytes with those stored for the location. A true result means the new bytes are
// already stored, so the caller must send them at once. A glUniform call made outside these
// setters would leave the stored bytes out of step with GL.
bool GLProgram::updateUniformLocation(GLint location, const void* data, size_t bytes)
{
    if (location < 0) {
        return false;
    }
    const auto* first = static_cast<const uint8_t*>(data);
    const auto found = _uniformValueCache.find(location);
    if (found == _uniformValueCache.end()) {
        _uniformValueCache.emplace(location, std::vector<uint8_t>(first, first + bytes));
        return true;
    }
    std::vector<uint8_t>& stored = found->second;
    // Equality is by bit pattern: 0.0 and -0.0 count as different and are sent again.
    if (stored.size() == bytes && std::memcmp(stored.data(), data, bytes) == 0) {
        return false;
    }
    // A different size replaces the entry instead of reading past either buffer.
    stored.assign(first, first + bytes);
    return true;
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    if (updateUniformLocation(location, &i1, sizeof(i1))) {
        glUniform1i(location, i1);
    }
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1)
{
    if (updateUniformLocation(location, &f1, sizeof(f1))) {
        glUniform1f(location, f1);
    }
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2)
{
    const GLfloat floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        glUniform2f(location, f1, f2);
    }
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3)
{
    const GLfloat floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        glUniform3f(location, f1, f2, f3);
    }
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4)
{
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        glUniform4f(location, f1, f2, f3, f4);
    }
}

// count is in vectors of four floats, so floats must hold 4 * count values: 3 vectors are 48
// bytes.
void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int count)
{
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * count)) {
        glUniform4fv(location, static_cast<GLsizei>(count), floats);
    }
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrix, unsigned int count)
{
    if (updateUniformLocation(location, matrix, sizeof(GLfloat) * 16 * count)) {
        // GLES2 accepts only GL_FALSE for transpose, so the matrix must be in column order
        // already.
        glUniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, matrix);
    }
}

// Both shader numbers read 0 after link, which deletes the shaders.
std::string GLProgram::getDescription() const
{
    return formatString("<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
        reinterpret_cast<size_t>(this), static_cast<int>(_program), static_cast<int>(_vertShader),
        static_cast<int>(_fragShader));
}

} // namespace engine
