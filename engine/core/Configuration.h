#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Variant.h"

namespace engine {

// Facts about the build and the GPU, under named keys, plus typed copies of the GPU
// limits and capabilities. Every GPU fact is 0 or false until gatherGPUInfo runs.
class Configuration : public Ref {
public:
    static Configuration* getInstance();
    static void destroyInstance();

    // Stores the build facts.
    bool init();
    // Reads vendor, limits and extensions from the current GL context.
    void gatherGPUInfo();
    // Derives the extension flags from a GL extension text (null: none).
    void recordExtensions(const char* extensions);

    // The value under the key, or the default when the key is absent.
    Variant getValue(const std::string& key, const Variant& defaultValue = Variant::Null) const;
    // Sets a key, e.g. an engine setting read by the Director at its start.
    void setValue(const std::string& key, const Variant& value);
    // Every fact, rendered as a Variant description.
    std::string getInfo() const;

    int getMaxTextureSize() const { return _maxTextureSize; }
    int getMaxTextureUnits() const { return _maxTextureUnits; }
    int getMaxSamplesAllowed() const { return _maxSamplesAllowed; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    // ETC1 images are always decoded in software, whatever the GL offers.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return _supportsS3TC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return _supportsDiscardFramebuffer; }
    bool supportsShareableVAO() const { return _supportsShareableVAO; }

private:
    Configuration() = default;
    ~Configuration() override = default;

    bool hasExtension(const char* name) const;
    bool recordFlag(const char* key, const char* extension);
    int queryInteger(const char* key, unsigned int name);

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    // A copy: the GL's own text lives only as long as its context.
    std::string _glExtensions;
    VariantMap _valueDict;
};

} // namespace engine
