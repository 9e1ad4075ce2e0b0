/*
 * Turns raw pixels, images and rendered text into a GL texture and keeps its size, format and
 * alpha state beside the name. The image and text paths settle a format, convert the pixels where
 * needed and end in initWithMipmaps, which validates the input and leaves the GL work to
 * uploadLevels. Old contents are deleted only once the new upload has succeeded. RGBA pixels may
 * be stored as BGRA, which later partial updates must respect. A texture can also give its GL name
 * to another of the same shape, through surrenderStorage and offerStorage.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/core/Configuration.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/platform/Device.h"
#include "engine/platform/Image.h"
#include "engine/render/GLExtensions.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/RenderContext.h"
#include "engine/render/TexturePixelConversion.h"

namespace engine {

namespace {

using PixelFormat = Texture2D::PixelFormat;

// Shared by all textures and read when one is made. AUTO keeps an image's own format and gives
// text RGBA8888; a change leaves existing textures as they are.
PixelFormat s_defaultAlphaPixelFormat = PixelFormat::AUTO;
// Consulted only for PVR images that carry no alpha information of their own.
bool s_PVRHaveAlphaPremultiplied = false;

const char* const kPlainTextureProgram = "ShaderPositionTexture";

// Errors left by earlier calls must not be taken for this upload's.
void drainGLErrors()
{
    // The bound ends the loop even where glGetError keeps reporting an error, as can happen
    // without a current context.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// The widest alignment that divides a row, so rows are read without padding.
GLint unpackAlignmentFor(int bpp, int pixelsWide)
{
    // Computed in 64 bits so that a wide row cannot overflow. At 24 bits per pixel a width of 4
    // makes 12 bytes and alignment 4, while a width of 5 makes 15 bytes and alignment 1; reading
    // that at alignment 4 would skip a byte per row and skew the picture.
    const int64_t bytesPerRow = static_cast<int64_t>(bpp) * pixelsWide / 8;
    if (bytesPerRow % 8 == 0) {
        return 8;
    }
    if (bytesPerRow % 4 == 0) {
        return 4;
    }
    if (bytesPerRow % 2 == 0) {
        return 2;
    }
    return 1;
}

// Only meaningful for compressed formats: the default answers false for every format not listed,
// uncompressed ones included. A new compressed format needs a case here, or initWithMipmaps
// refuses it.
bool gpuSupportsCompressed(PixelFormat format)
{
    const Configuration* config = Configuration::getInstance();
    switch (format) {
    case PixelFormat::PVRTC2:
    case PixelFormat::PVRTC2A:
    case PixelFormat::PVRTC4:
    case PixelFormat::PVRTC4A:
        return config->supportsPVRTC();
    case PixelFormat::S3TC_DXT1:
    case PixelFormat::S3TC_DXT3:
    case PixelFormat::S3TC_DXT5:
        return config->supportsS3TC();
    case PixelFormat::ATC_RGB:
    case PixelFormat::ATC_EXPLICIT_ALPHA:
    case PixelFormat::ATC_INTERPOLATED_ALPHA:
        return config->supportsATITC();
    default:
        return false;
    }
}

// 8-bit RGBA goes to the GPU as BGRA where it takes that: llvmpipe's fast 2D path
// samples only BGRA. Sampling returns the same colours; only the storage differs.
bool storesAsBGRA(const Texture2D::PixelFormatInfo& info)
{
    return !info.compressed && info.format == GL_RGBA && info.type == GL_UNSIGNED_BYTE && info.bpp == 32
        && GLExtensions::hasBGRA8888Textures();
}

// The pixels to hand to GL: data itself, or its BGRA copy in scratch (left
// uninitialised until the copy fills it).
const void* uploadPixels(const void* data, bool bgra, int width, int height, std::unique_ptr<unsigned char[]>& scratch)
{
    // Null stays null, which makes glTexImage2D allocate storage with undefined contents.
    if (!bgra || data == nullptr) {
        return data;
    }
    // Four bytes per pixel hold because storesAsBGRA accepts only 32-bit formats.
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    scratch.reset(new unsigned char[pixels * 4]);
    swapRedAndBlue(static_cast<const unsigned char*>(data), pixels, scratch.get());
    return scratch.get();
}

// The mipmapped filters pick the nearest level and then filter within it. They must not be used on
// a texture with a single level: it would be incomplete and sample as black.
GLint minFilter(bool antialias, bool mipmapped)
{
    if (mipmapped) {
        return antialias ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    }
    return antialias ? GL_LINEAR : GL_NEAREST;
}

} // namespace

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap()
{
    // Filled on the first call and shared by reference afterwards. Callers treat a format without
    // a row as unsupported.
    static const PixelFormatInfoMap map = [] {
        PixelFormatInfoMap rows;
        for (const TexturePixelFormatRow& row : kTexturePixelFormatTable) {
            rows.emplace(row.format, row.info);
        }
        return rows;
    }();
    return map;
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format)
{
    s_defaultAlphaPixelFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat()
{
    return s_defaultAlphaPixelFormat;
}

void Texture2D::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    s_PVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

// outData may come back as the input pointer itself when nothing had to be converted, so a caller
// must compare the two before freeing, as initWithConvertedData does.
Texture2D::PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen,
    PixelFormat originFormat, PixelFormat format, unsigned char** outData, ssize_t* outDataLen)
{
    return convertTexturePixels(data, dataLen, originFormat, format, outData, outDataLen);
}

Texture2D::Texture2D() = default;

Texture2D::~Texture2D()
{
    if (_shaderProgram != nullptr) {
        _shaderProgram->release();
    }
    // Deletes GL names, so the GL context must still be current here. An offer that no upload took
    // is owned by this texture too and would otherwise leak.
    deleteName();
    dropOfferedStorage();
}

Texture2D::Storage Texture2D::surrenderStorage()
{
    // Looks up _storageFormat, not _pixelFormat: after initWithSwappedImage the two differ, and
    // the taker compares with the format the upload really used.
    const auto row = getPixelFormatInfoMap().find(_storageFormat);
    // Mipmapped textures are kept back because the taker replaces only level 0.
    if (_name == 0 || _hasMipmaps || row == getPixelFormatInfoMap().end() || row->second.compressed) {
        return Storage{};
    }
    const Storage storage{_name, _pixelsWide, _pixelsHigh, _storageFormat};
    // Ownership of the name moves to the caller; clearing it keeps the destructor from deleting
    // it. The size and format fields stay as they were.
    _name = 0;
    return storage;
}

void Texture2D::offerStorage(const Storage& storage)
{
    // This texture owns an offered name until an upload takes it, so an earlier offer is deleted
    // rather than overwritten.
    dropOfferedStorage();
    _offer = storage;
}

GLuint Texture2D::takeOfferedStorage(int count, PixelFormat format, int pixelsWide, int pixelsHigh)
{
    // Only a single level of exactly the same format and size may reuse the name. An offer that
    // does not fit is deleted at once, not kept for a later upload.
    if (count != 1 || _offer.format != format || _offer.width != pixelsWide || _offer.height != pixelsHigh) {
        dropOfferedStorage();
        return 0;
    }
    const GLuint name = _offer.name;
    // Cleared so that a later dropOfferedStorage cannot delete a name that now belongs to the
    // caller.
    _offer = Storage{};
    return name;
}

void Texture2D::dropOfferedStorage()
{
    if (_offer.name != 0) {
        GL::deleteTexture(_offer.name);
    }
    _offer = Storage{};
}

void Texture2D::deleteName()
{
    if (_name != 0) {
        GL::deleteTexture(_name);
        _name = 0;
    }
}

std::string Texture2D::getDescription() const
{
    return formatString("<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>", _name,
        static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh), _maxS, _maxT);
}

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide, int pixelsHigh,
    const Size& /*contentSize*/)
{
    MipmapInfo level;
    // The const_cast is there only because MipmapInfo holds a non-const pointer; the upload just
    // reads the pixels.
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    // MipmapInfo counts in int. A negative length becomes 0, which the size check then refuses for
    // uncompressed pixels, and an oversized one is capped instead of wrapping round.
    level.len = static_cast<int>(std::clamp<ssize_t>(dataLen, 0, INT32_MAX));
    return initWithMipmaps(&level, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int count, PixelFormat pixelFormat, int pixelsWide,
    int pixelsHigh)
{
    const auto row = getPixelFormatInfoMap().find(pixelFormat);
    // Returning here, or for an unsupported compressed format, touches neither the current texture
    // nor a pending offer.
    if (mipmaps == nullptr || count < 1 || row == getPixelFormatInfoMap().end() || pixelsWide < 1 || pixelsHigh < 1) {
        return false;
    }
    const PixelFormatInfo& info = row->second;
    if (info.compressed && !gpuSupportsCompressed(pixelFormat)) {
        return false;
    }
    GLuint storage = 0;
    if (info.compressed) {
        dropOfferedStorage();
    } else {
        storage = takeOfferedStorage(count, pixelFormat, pixelsWide, pixelsHigh);
    }
    // Ownership of storage passes along with the call: uploadLevels either makes it this texture's
    // name or deletes it. The fields below are set only after success, so a failed upload leaves
    // them describing the previous contents.
    if (!uploadLevels(mipmaps, count, info, pixelsWide, pixelsHigh, storage)) {
        return false;
    }
    _contentSizeInPixels = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    _storageFormat = pixelFormat;
    _maxS = 1.0f;
    _maxT = 1.0f;
    // Every upload resets this, so callers that know better, such as initWithImage and
    // initWithString, must set it afterwards.
    _hasPremultipliedAlpha = false;
    _hasMipmaps = count > 1;
    return true;
}

bool Texture2D::uploadLevels(const MipmapInfo* mipmaps, int count, const PixelFormatInfo& info, int pixelsWide,
    int pixelsHigh, GLuint storage)
{
    // An uncompressed level shorter than its size would be read past its end.
    if (!info.compressed) {
        // 64-bit sizes keep width * height * bpp from overflowing for large textures.
        int64_t width = pixelsWide;
        int64_t height = pixelsHigh;
        for (int i = 0; i < count; ++i) {
            // A level without pixels passes, as it only allocates. For 32-bit pixels a 4x4 chain
            // needs 64, 16 and 4 bytes.
            if (mipmaps[i].address != nullptr && mipmaps[i].len < width * height * info.bpp / 8) {
                if (storage != 0) {
                    GL::deleteTexture(storage);
                }
                return false;
            }
            width = std::max<int64_t>(width >> 1, 1);
            height = std::max<int64_t>(height >> 1, 1);
        }
    }

    drainGLErrors();
    const bool tightRows = count == 1 && !info.compressed;
    // A wider alignment is worked out only for a single level. Row lengths change from level to
    // level in a chain, and alignment 1 reads tightly packed rows of any length.
    glPixelStorei(GL_UNPACK_ALIGNMENT, tightRows ? unpackAlignmentFor(info.bpp, pixelsWide) : 1);

    // Never this texture's own name, so a failed upload leaves the previous contents in place.
    GLuint name = storage;
    if (name == 0) {
        glGenTextures(1, &name);
    }
    GL::bindTexture2D(name);

    const bool mipmapped = count > 1;
    // Sets parameters of whichever texture is bound, so it has to follow the bind.
    applyFilter(mipmapped);
    // OpenGL ES 2.0 also requires clamping for sizes that are not powers of two; with repeat such
    // a texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const bool bgra = storesAsBGRA(info);
    std::unique_ptr<unsigned char[]> scratch;
    int width = pixelsWide;
    int height = pixelsHigh;
    for (int i = 0; i < count; ++i) {
        if (info.compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info.internalFormat, width, height, 0, mipmaps[i].len,
                mipmaps[i].address);
        } else if (bgra) {
            // The BGRA extension wants the same value as internal format and format. GL copies the
            // pixels during the call, so scratch can be reused for the next level.
            glTexImage2D(GL_TEXTURE_2D, i, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                uploadPixels(mipmaps[i].address, true, width, height, scratch));
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, info.internalFormat, width, height, 0, info.format, info.type,
                mipmaps[i].address);
        }
        // Checked per level, so one bad level rejects the whole chain. The name deleted here is
        // the new or offered one; _name still holds the old contents.
        if (glGetError() != GL_NO_ERROR) {
            GL::deleteTexture(name);
            return false;
        }
        // Each side halves but never falls below 1: 8x2, 4x1, 2x1, 1x1.
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }
    // The old name goes only now that every level of the new one is in place.
    deleteName();
    _name = name;
    _storedAsBGRA = bgra;
    return true;
}

void Texture2D::applyFilter(bool mipmapped) const
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter(_antialiasEnabled, mipmapped));
    // Magnification has no mipmap variants, so it depends on the antialias flag alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
}

bool Texture2D::initWithImage(Image* image)
{
    return initWithImage(image, s_defaultAlphaPixelFormat);
}

bool Texture2D::initWithImage(Image* image, PixelFormat format)
{
    if (image == nullptr) {
        return false;
    }
    // 0 until the GPU facts are gathered: then only the image's own limit applies.
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    // Checked before any pixels are swapped or converted, so an image too large for the GPU costs
    // no work.
    if (maxTextureSize > 0 && (image->getWidth() > maxTextureSize || image->getHeight() > maxTextureSize)) {
        return false;
    }
    if (format == PixelFormat::NONE || format == PixelFormat::AUTO) {
        // Without an explicit format nothing is converted: the request becomes the image's own
        // format. Swapped pixels count as RGBA8888, which sends them to the direct path below.
        format = image->isSwappedToBGRA() ? PixelFormat::RGBA8888 : image->getRenderFormat();
    }
    if (image->isSwappedToBGRA()) {
        if (format == PixelFormat::RGBA8888 && GLExtensions::hasBGRA8888Textures()) {
            return initWithSwappedImage(image);
        }
        // The conversion paths below expect red first, so swapped pixels are put back before any
        // of them runs.
        image->swapToRGBA();
    }
    const PixelFormat imageFormat = image->getRenderFormat();

    bool uploaded = false;
    // Mipmapped and compressed images are uploaded in their own format, and the requested format
    // is ignored; just plain single-level images go through conversion.
    if (image->getNumberOfMipmaps() > 1) {
        uploaded = initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), imageFormat, image->getWidth(),
            image->getHeight());
    } else if (isCompressedTexturePixelFormat(imageFormat)) {
        uploaded = initWithData(image->getData(), image->getDataLen(), imageFormat, image->getWidth(),
            image->getHeight(), Size::ZERO);
    } else {
        uploaded = initWithConvertedData(image->getData(), image->getDataLen(), imageFormat, format, image->getWidth(),
            image->getHeight());
    }
    if (!uploaded) {
        return false;
    }
    // Has to come after the upload, which resets the flag to false. The image's own information
    // wins over the global PVR setting.
    if (image->hasPremultipliedAlphaInfo()) {
        _hasPremultipliedAlpha = image->isPremultipliedAlpha();
    } else {
        _hasPremultipliedAlpha = image->getFileType() == Image::Format::PVR && s_PVRHaveAlphaPremultiplied;
    }
    return true;
}

bool Texture2D::initWithSwappedImage(const Image* image)
{
    // Passing BGRA8888 uploads the pixels without another swap, and _storageFormat keeps that
    // value for later storage reuse.
    if (!initWithData(image->getData(), image->getDataLen(), PixelFormat::BGRA8888, image->getWidth(),
            image->getHeight(), Size::ZERO)) {
        return false;
    }
    // The same texture as RGBA8888 pixels swapped by the upload.
    _pixelFormat = PixelFormat::RGBA8888;
    // uploadLevels sets this only for formats described as GL_RGBA, so it is corrected here;
    // otherwise updateWithData would send RGBA pixels without swapping them.
    _storedAsBGRA = true;
    _hasPremultipliedAlpha = image->isPremultipliedAlpha();
    return true;
}

// True under the same conditions that let initWithImage with the default format upload a swapped
// image directly; otherwise swapping beforehand would only have to be undone.
bool Texture2D::prefersBGRAImages()
{
    const PixelFormat format = s_defaultAlphaPixelFormat;
    return (format == PixelFormat::AUTO || format == PixelFormat::RGBA8888) && GLExtensions::hasBGRA8888Textures();
}

bool Texture2D::initWithConvertedData(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
    PixelFormat format, int pixelsWide, int pixelsHigh)
{
    unsigned char* converted = nullptr;
    ssize_t convertedLen = 0;
    const PixelFormat uploadFormat =
        convertDataToFormat(data, dataLen, originFormat, format, &converted, &convertedLen);
    const bool uploaded = initWithData(converted, convertedLen, uploadFormat, pixelsWide, pixelsHigh, Size::ZERO);
    // The converter may hand back the input itself, which still belongs to the caller. Only a
    // separate buffer is freed, and only after the upload has read it.
    if (converted != data) {
        std::free(converted);
    }
    return uploaded;
}

namespace {

// What the platform is asked to draw for a text: the definition in pixels (shadows are
// the label's own drawing) and the alignment code. False (logged) for an unknown
// vertical alignment.
bool platformTextRequest(const FontDefinition& textDefinition, FontDefinition& scaled, Device::TextAlign& align)
{
    // The code joins a vertical value in the high four bits with a horizontal one in the low four:
    // CENTER with RIGHT gives 0x30 | 2 = 0x32. The values must match those of Device::TextAlign.
    int vertical = 0;
    switch (textDefinition.vertAlignment) {
    case TextVAlignment::TOP:
        vertical = 0x10;
        break;
    case TextVAlignment::CENTER:
        vertical = 0x30;
        break;
    case TextVAlignment::BOTTOM:
        vertical = 0x20;
        break;
    default:
        log("Texture2D: refused vertical alignment %d", static_cast<int>(textDefinition.vertAlignment));
        return false;
    }
    // Unlike the vertical case, an unknown horizontal alignment is not refused but counts as
    // centred, code 3.
    const int horizontal = textDefinition.alignment == TextHAlignment::LEFT ? 1
        : textDefinition.alignment == TextHAlignment::RIGHT                 ? 2
                                                                            : 3;
    align = static_cast<Device::TextAlign>(vertical | horizontal);

    const float scale = RenderContext::contentScaleFactor();
    scaled = textDefinition;
    // Truncates to whole pixels: size 15 at scale 1.5 becomes 22. Measuring and drawing share this
    // function, so both use the same rounded size.
    scaled.fontSize = static_cast<int>(scale * static_cast<float>(textDefinition.fontSize));
    scaled.dimensions = textDefinition.dimensions * scale;
    scaled.stroke.strokeSize = textDefinition.stroke.strokeSize * scale;
    scaled.shadow.shadowEnabled = false;
    return true;
}

} // namespace

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    FontDefinition scaled;
    Device::TextAlign align = Device::TextAlign::TOP_LEFT;
    if (!platformTextRequest(textDefinition, scaled, align)) {
        return false;
    }
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    const ByteBuffer pixels = Device::getTextureDataForText(text, scaled, align, width, height, premultiplied);
    if (pixels.isNull()) {
        return false;
    }
    // The platform's pixels are treated as RGBA8888, so with AUTO they need no change of format;
    // any other default converts them.
    const PixelFormat format =
        s_defaultAlphaPixelFormat == PixelFormat::AUTO ? PixelFormat::RGBA8888 : s_defaultAlphaPixelFormat;
    if (!initWithConvertedData(pixels.getBytes(), static_cast<ssize_t>(pixels.getSize()), PixelFormat::RGBA8888, format,
            width, height)) {
        return false;
    }
    // Set after the upload, which clears it.
    _hasPremultipliedAlpha = premultiplied;
    return true;
}

Size Texture2D::contentSizeForString(const char* text, const FontDefinition& textDefinition)
{
    if (text == nullptr || *text == '\0') {
        return Size::ZERO;
    }
    FontDefinition scaled;
    Device::TextAlign align = Device::TextAlign::TOP_LEFT;
    int width = 0;
    int height = 0;
    // The order matters: scaled and align are filled by the first call before the second one
    // measures with them.
    if (!platformTextRequest(textDefinition, scaled, align)
        || !Device::getTextureSizeForText(text, scaled, align, width, height)) {
        return Size::ZERO;
    }
    // As getContentSize of the texture initWithString makes.
    return Size(static_cast<float>(width), static_cast<float>(height)) / RenderContext::contentScaleFactor();
}

Device::TextLines Texture2D::linesForString(const char* text, const FontDefinition& textDefinition)
{
    FontDefinition scaled;
    Device::TextAlign align = Device::TextAlign::TOP_LEFT;
    if (text == nullptr || *text == '\0' || !platformTextRequest(textDefinition, scaled, align)) {
        return {};
    }
    Device::TextLines lines = Device::getTextLines(text, scaled);
    // The lines were measured with the scaled font, so this height is divided back into unscaled
    // units.
    lines.tallestLetter /= RenderContext::contentScaleFactor();
    return lines;
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height)
{
    if (_name == 0) {
        return false;
    }
    // Uses _pixelFormat, the format callers supply pixels in, even where the storage is BGRA.
    const auto row = getPixelFormatInfoMap().find(_pixelFormat);
    if (row == getPixelFormatInfoMap().end() || row->second.compressed) {
        return false;
    }
    // Compares with the space left after the offset, so offset plus size cannot overflow. In a 256
    // pixel wide texture, offset 200 leaves 56, and a width of 60 is refused. An empty rectangle
    // passes.
    if (offsetX < 0 || offsetY < 0 || width < 0 || height < 0 || width > _pixelsWide - offsetX
        || height > _pixelsHigh - offsetY) {
        return false;
    }
    GL::bindTexture2D(_name);
    if (_storedAsBGRA) {
        std::unique_ptr<unsigned char[]> scratch;
        // Rows of four-byte pixels are multiples of 4 at any width, so this alignment never
        // implies padding.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
            uploadPixels(data, true, width, height, scratch));
        return true;
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, row->second.format, row->second.type, data);
    return true;
}

void Texture2D::setAliasTexParameters()
{
    if (!_antialiasEnabled) {
        return;
    }
    // Remembered even without a GL name: the next upload reads the flag in applyFilter.
    _antialiasEnabled = false;
    if (_name == 0) {
        return;
    }
    GL::bindTexture2D(_name);
    // Passing _hasMipmaps keeps the minification filter of the mipmapped kind where the texture
    // has a chain.
    applyFilter(_hasMipmaps);
}

void Texture2D::setAntiAliasTexParameters()
{
    if (_antialiasEnabled) {
        return;
    }
    _antialiasEnabled = true;
    if (_name == 0) {
        return;
    }
    GL::bindTexture2D(_name);
    applyFilter(_hasMipmaps);
}

Size Texture2D::getContentSize() const
{
    // Converts pixels to content units: 200 pixels at a scale factor of 2 are 100 units.
    return _contentSizeInPixels / RenderContext::contentScaleFactor();
}

GLProgram* Texture2D::getGLProgram() const
{
    // A program set on this texture wins; otherwise the shared default is looked up in the cache
    // on each call and not stored here.
    return _shaderProgram != nullptr ? _shaderProgram : GLProgramCache::getInstance()->getGLProgram(kPlainTextureProgram);
}

void Texture2D::setGLProgram(GLProgram* program)
{
    if (program == _shaderProgram) {
        return;
    }
    // The texture holds a reference to its program, which the destructor gives back with release.
    assignRetained(_shaderProgram, program);
}

unsigned int Texture2D::getBitsPerPixelForFormat() const
{
    return getBitsPerPixelForFormat(_pixelFormat);
}

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format)
{
    const auto row = getPixelFormatInfoMap().find(format);
    // An unknown format yields 0, so callers should not divide by the result unchecked.
    return row != getPixelFormatInfoMap().end() ? static_cast<unsigned int>(row->second.bpp) : 0;
}

} // namespace engine
