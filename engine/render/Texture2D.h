#pragma once

#include <GLES2/gl2.h>
#include <sys/types.h>

#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/platform/Device.h"
#include "engine/platform/FontDefinition.h"
#include "engine/platform/TexturePixelFormat.h"

namespace engine {

class GLProgram;
class Image;

// One GL_TEXTURE_2D name with what was uploaded into it: pixel format, pixel size,
// premultiplied-alpha and mipmap flags, filtering, and the program that draws it plainly.
// Main thread (GL context owner) only.
class Texture2D : public Ref {
public:
    using PixelFormat = TexturePixelFormat;
    using PixelFormatInfo = TexturePixelFormatInfo;
    using PixelFormatInfoMap = std::map<PixelFormat, PixelFormatInfo>;

    // Every format that can be uploaded; built once, read-only afterwards.
    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    // Format that initWithImage converts uncompressed images to (AUTO: keep theirs).
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    // Premultiplied flag of PVR images that do not state their own.
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

    // See convertTexturePixels: the format of *outData, which is data itself when
    // nothing was converted and a malloc'ed buffer for the caller to free otherwise.
    static PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
        PixelFormat format, unsigned char** outData, ssize_t* outDataLen);

    Texture2D();
    ~Texture2D() override;

    virtual std::string getDescription() const;

    // Uploads count levels, level 0 at pixelsWide x pixelsHigh. False (and no field
    // changed) for a format that cannot be uploaded, a compressed format the GPU lacks,
    // a level too short for its size, or a GL error.
    bool initWithMipmaps(const MipmapInfo* mipmaps, int count, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh);
    // One level. The content size is always the pixel size; the argument is ignored.
    bool initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
        const Size& contentSize);
    // In the default alpha pixel format.
    bool initWithImage(Image* image);
    // NONE or AUTO keep the image's own format; images with levels or compressed data
    // are always uploaded in their own format. An image swapped to BGRA on request is
    // RGBA8888 (uploaded without a copy where the texture stores it as BGRA; put back
    // into RGBA order in place otherwise).
    bool initWithImage(Image* image, PixelFormat format);
    // Whether images for the default alpha pixel format are best decoded in BGRA order
    // (Image::setPrefersBGRA): RGBA8888 textures are stored as BGRA here.
    static bool prefersBGRAImages();

    // The text drawn by the platform (Device::getTextureDataForText) in the definition's
    // font, colours and box, scaled from points to pixels by the content scale factor,
    // without its shadow. False for null or empty text, an unknown vertical alignment, or
    // text the platform cannot draw.
    bool initWithString(const char* text, const FontDefinition& textDefinition);
    // The content size initWithString would give the texture, found without drawing the
    // text; zero where it would fail. Measuring first lets a text that is never shown
    // cost no pixels.
    static Size contentSizeForString(const char* text, const FontDefinition& textDefinition);
    // The lines initWithString would draw of the text, the tallest letter in points.
    static Device::TextLines linesForString(const char* text, const FontDefinition& textDefinition);

    // Replaces a rectangle of level 0 (same format as the texture). False without a GL
    // name, for compressed textures, or for a rectangle outside the texture.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    // Nearest filtering (mipmapped: GL_NEAREST_MIPMAP_NEAREST).
    void setAliasTexParameters();
    // Linear filtering (mipmapped: GL_LINEAR_MIPMAP_NEAREST).
    void setAntiAliasTexParameters();
    bool isAntialiased() const { return _antialiasEnabled; }

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    GLuint getName() const { return _name; }
    GLfloat getMaxS() const { return _maxS; }
    GLfloat getMaxT() const { return _maxT; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    const Size& getContentSizeInPixels() const { return _contentSizeInPixels; }
    // The pixel size in points (divided by the Director's content scale factor).
    Size getContentSize() const;

    // The program given, else the plain texture program (compiled when first asked for:
    // sprites draw with their own).
    GLProgram* getGLProgram() const;
    void setGLProgram(GLProgram* program);

    // A GL texture of one level, width x height, uploaded in the format.
    struct Storage {
        GLuint name = 0;
        int width = 0;
        int height = 0;
        PixelFormat format = PixelFormat::NONE;
    };
    // Hands the GL texture over for a later upload of the same size and format, leaving
    // this texture without one; no name (and nothing changed) for a compressed or
    // mipmapped texture.
    Storage surrenderStorage();
    // Storage surrendered by another texture. The next upload of one level of just its
    // size and format re-specifies it, which lets the driver keep its memory; any other
    // upload deletes it. The texture owns it from here on.
    void offerStorage(const Storage& storage);

    // 0 for NONE or a format that cannot be uploaded.
    unsigned int getBitsPerPixelForFormat() const;
    static unsigned int getBitsPerPixelForFormat(PixelFormat format);

private:
    bool uploadLevels(const MipmapInfo* mipmaps, int count, const PixelFormatInfo& info, int pixelsWide, int pixelsHigh,
        GLuint storage);
    // The offered storage when it fits the upload, else 0 (the offer is used up either way).
    GLuint takeOfferedStorage(int count, PixelFormat format, int pixelsWide, int pixelsHigh);
    // Deletes the offered storage, if any.
    void dropOfferedStorage();
    // One level converted from originFormat to format first (see convertDataToFormat).
    bool initWithConvertedData(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat, PixelFormat format,
        int pixelsWide, int pixelsHigh);
    void applyFilter(bool mipmapped) const;
    // An RGBA8888 texture from pixels already in BGRA order.
    bool initWithSwappedImage(const Image* image);
    void deleteName();

    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    GLfloat _maxS = 0.0f;
    GLfloat _maxT = 0.0f;
    Size _contentSizeInPixels;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    GLProgram* _shaderProgram = nullptr;
    bool _antialiasEnabled = true;
    // RGBA8888 kept by the GPU as BGRA (see uploadLevels); updates are swapped too.
    bool _storedAsBGRA = false;
    // The format level 0 was uploaded in (BGRA8888 for RGBA8888 stored as BGRA).
    PixelFormat _storageFormat = PixelFormat::NONE;
    Storage _offer;
};

} // namespace engine
