/*
 * Keeps build and GPU facts in one map of Variants, and mirrors the GPU ones in typed members for
 * quick reads. Creating the shared object stores the build facts; gatherGPUInfo must run later,
 * with a GL context current, to add the rest. It stores the extension text first, because the
 * capability flags and the sample limit are found by searching that text.
 */
#include "engine/core/Configuration.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "engine/core/Application.h"

namespace engine {

namespace {

Configuration* s_sharedConfiguration = nullptr;

// glGetString returns null on failure, for instance with no current context, and a std::string
// must not be built from null.
std::string glText(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

} // namespace

Configuration* Configuration::getInstance()
{
    if (s_sharedConfiguration == nullptr) {
        // The pointer is set before init runs, so a nested getInstance would find this object
        // instead of creating a second one.
        s_sharedConfiguration = new Configuration();
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

// A later getInstance starts afresh: the GPU facts are gone until gatherGPUInfo runs again.
void Configuration::destroyInstance()
{
    if (s_sharedConfiguration != nullptr) {
        s_sharedConfiguration->release();
        s_sharedConfiguration = nullptr;
    }
}

bool Configuration::init()
{
    _valueDict["engine.version"] = Variant(engineVersion());
    _valueDict["engine.compiled_with_profiler"] = Variant(false);
    _valueDict["engine.compiled_with_gl_state_cache"] = Variant(true);
    _valueDict["engine.build_type"] = Variant("RELEASE");
    return true;
}

void Configuration::gatherGPUInfo()
{
    _valueDict["gl.vendor"] = Variant(glText(GL_VENDOR));
    _valueDict["gl.renderer"] = Variant(glText(GL_RENDERER));
    _valueDict["gl.version"] = Variant(glText(GL_VERSION));

    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Has to come before the sample query below, which searches the text stored here.
    recordExtensions(extensions);

    _maxTextureSize = queryInteger("gl.max_texture_size", GL_MAX_TEXTURE_SIZE);
    _maxTextureUnits = queryInteger("gl.max_texture_units", GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    // Asking a context without multisampled frame buffers would leave a GL error behind.
    const bool hasSamples = hasExtension("GL_APPLE_framebuffer_multisample")
        || hasExtension("GL_EXT_multisampled_render_to_texture")
        || glText(GL_VERSION).compare(0, 12, "OpenGL ES 3.") == 0;
    // The version test compares the first 12 characters, so "OpenGL ES 3.1" passes and "OpenGL ES
    // 2.0" needs one of the two extensions.
    if (hasSamples) {
        _maxSamplesAllowed = queryInteger("gl.max_samples_allowed", GL_MAX_SAMPLES_APPLE);
    } else {
        _maxSamplesAllowed = 0;
        // Stored even when zero, so that getValue finds the key and does not answer with the
        // caller's default.
        _valueDict["gl.max_samples_allowed"] = Variant(0);
    }
}

void Configuration::recordExtensions(const char* extensions)
{
    _glExtensions = extensions != nullptr ? extensions : "";
    _supportsETC1 = recordFlag("gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture");
    _supportsS3TC = recordFlag("gl.supports_S3TC", "GL_EXT_texture_compression_s3tc");
    _supportsATITC = recordFlag("gl.supports_ATITC", "GL_AMD_compressed_ATC_texture");
    _supportsPVRTC = recordFlag("gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc");
    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Variant(true);
    // The shorter name also matches the extension whose name ends in 8888.
    _supportsBGRA8888 = recordFlag("gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888");
    _supportsDiscardFramebuffer = recordFlag("gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer");
    // Any vendor's vertex array object extension will do.
    _supportsShareableVAO = recordFlag("gl.supports_vertex_array_object", "vertex_array_object");
}

Variant Configuration::getValue(const std::string& key, const Variant& defaultValue) const
{
    const auto found = _valueDict.find(key);
    return found != _valueDict.end() ? found->second : defaultValue;
}

// Replaces the map entry only; a typed member that mirrors the same key keeps its value.
void Configuration::setValue(const std::string& key, const Variant& value)
{
    _valueDict[key] = value;
}

std::string Configuration::getInfo() const
{
    return Variant(_valueDict).getDescription();
}

// A plain substring search, so a partial name matches every extension that contains it.
bool Configuration::hasExtension(const char* name) const
{
    return _glExtensions.find(name) != std::string::npos;
}

bool Configuration::recordFlag(const char* key, const char* extension)
{
    const bool supported = hasExtension(extension);
    _valueDict[key] = Variant(supported);
    return supported;
}

int Configuration::queryInteger(const char* key, unsigned int name)
{
    // A failed glGetIntegerv leaves its output untouched, so the limit then reads as 0.
    GLint value = 0;
    glGetIntegerv(name, &value);
    _valueDict[key] = Variant(static_cast<int>(value));
    return value;
}

} // namespace engine
