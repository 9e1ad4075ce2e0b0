#include "engine/widgets/ImageView.h"

#include "engine/core/ObjectFactory.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Scale9Sprite.h"

namespace engine {
namespace ui {

namespace {

const ObjectFactory::TypeEntry s_registration("ImageView", &ImageView::createInstance);

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

} // namespace

ImageView* ImageView::create()
{
    return createAutoreleased<ImageView>();
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType type)
{
    return createAutoreleased<ImageView>(imageFileName, type);
}

ImageView::ImageView() = default;

ImageView::~ImageView() = default;

bool ImageView::init()
{
    if (!Widget::init()) {
        return false;
    }
    _imageTexType = TextureResType::LOCAL_FILE;
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureResType type)
{
    if (!Widget::init()) {
        return false;
    }
    loadTexture(imageFileName, type);
    return true;
}

void ImageView::initRenderer()
{
    _imageRenderer = Sprite::create();
    addProtectedChild(_imageRenderer, kRendererZ, kRendererTag);
}

void ImageView::loadTexture(const std::string& fileName, TextureResType type)
{
    if (fileName.empty()) {
        return;
    }
    _textureFile = fileName;
    _imageTexType = type;
    loadRendererTexture(_imageRenderer, _scale9Enabled, fileName, type, _capInsets);
    _imageTextureSize = _imageRenderer->getContentSize();
    updateFlippedX();
    updateFlippedY();
    updateContentSizeWithTextureSize(_imageTextureSize);
    _imageRendererAdaptDirty = true;
}

void ImageView::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled) {
        return;
    }
    _scale9Enabled = enabled;
    removeProtectedChild(_imageRenderer);
    _imageRenderer = createImageRenderer(_scale9Enabled);
    loadTexture(_textureFile, _imageTexType);
    addProtectedChild(_imageRenderer, kRendererZ, kRendererTag);
    switchAdaptModeForNineSlice(_scale9Enabled, _prevIgnoreSize);
    setCapInsets(_capInsets);
}

void ImageView::setCapInsets(const Rect& capInsets)
{
    _capInsets = capInsets;
    if (_scale9Enabled) {
        static_cast<extension::Scale9Sprite*>(_imageRenderer)->setCapInsets(capInsets);
    }
}

void ImageView::ignoreContentAdaptWithSize(bool ignore)
{
    ignoreContentAdaptUnlessNineSlice(_scale9Enabled, ignore, _prevIgnoreSize);
}

void ImageView::updateFlippedX()
{
    flipRendererX(_imageRenderer, _scale9Enabled, _flippedX);
}

void ImageView::updateFlippedY()
{
    flipRendererY(_imageRenderer, _scale9Enabled, _flippedY);
}

void ImageView::onSizeChanged()
{
    Widget::onSizeChanged();
    _imageRendererAdaptDirty = true;
}

void ImageView::adaptRenderers()
{
    if (_imageRendererAdaptDirty) {
        fitRenderer(_imageRenderer, _scale9Enabled, _imageRenderer->getContentSize());
        _imageRendererAdaptDirty = false;
    }
}

void ImageView::copySpecialProperties(Widget* model)
{
    auto* imageView = dynamic_cast<ImageView*>(model);
    if (imageView == nullptr) {
        return;
    }
    _prevIgnoreSize = imageView->_prevIgnoreSize;
    setScale9Enabled(imageView->_scale9Enabled);
    loadTexture(imageView->_textureFile, imageView->_imageTexType);
    setCapInsets(imageView->_capInsets);
}

} // namespace ui
} // namespace engine
