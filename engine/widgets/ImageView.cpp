/*
 * Shows a picture through a single protected child node, which is replaced whenever nine-slice is
 * switched because the two modes need different node classes. Loading remembers the name and type,
 * so a switch can load the same picture into the new node. Loading and size changes mark the node
 * as unfitted, and adaptRenderers does the fitting later. The casts to Scale9Sprite rely on
 * _scale9Enabled and the class of the node changing together.
 */
#include "engine/widgets/ImageView.h"

#include "engine/core/ObjectFactory.h"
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
    // The image node is made when first needed.
}

Node* ImageView::makeImageRenderer()
{
    Node* renderer = createImageRenderer(_scale9Enabled);
    flipRendererX(renderer, _scale9Enabled, _flippedX);
    flipRendererY(renderer, _scale9Enabled, _flippedY);
    return renderer;
}

Node* ImageView::imageRenderer()
{
    if (_imageRenderer == nullptr) {
        _imageRenderer = makeImageRenderer();
        addProtectedChild(_imageRenderer, kRendererZ, kRendererTag);
    }
    return _imageRenderer;
}

void ImageView::loadTexture(const std::string& fileName, TextureResType type)
{
    if (fileName.empty()) {
        return;
    }
    _textureFile = fileName;
    _imageTexType = type;
    Node* renderer = imageRenderer();
    loadRendererTexture(renderer, _scale9Enabled, fileName, type, _capInsets);
    // Read after loading, since the size belongs to the picture just loaded. It is what
    // getVirtualRendererSize reports and what the widget is sized from below.
    _imageTextureSize = renderer->getContentSize();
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
    // The old node has the wrong class for the new mode. If no picture is named, the pointer stays
    // null and the next imageRenderer call makes the right kind.
    if (_imageRenderer != nullptr) {
        removeProtectedChild(_imageRenderer);
        _imageRenderer = nullptr;
    }
    // A named image is loaded into its new node before the node joins the image view.
    if (!_textureFile.empty()) {
        _imageRenderer = makeImageRenderer();
        // _imageRenderer is already set here, so loadTexture does not add the node itself; the add
        // below is the only one.
        loadTexture(_textureFile, _imageTexType);
        addProtectedChild(_imageRenderer, kRendererZ, kRendererTag);
    }
    switchAdaptModeForNineSlice(_scale9Enabled, _prevIgnoreSize);
    setCapInsets(_capInsets);
}

void ImageView::setCapInsets(const Rect& capInsets)
{
    _capInsets = capInsets;
    // In plain mode the node is a Sprite and the cast would be invalid, so the insets are only
    // stored until nine-slice is switched on.
    if (_scale9Enabled && _imageRenderer != nullptr) {
        static_cast<extension::Scale9Sprite*>(_imageRenderer)->setCapInsets(capInsets);
    }
}

void ImageView::ignoreContentAdaptWithSize(bool ignore)
{
    ignoreContentAdaptUnlessNineSlice(_scale9Enabled, ignore, _prevIgnoreSize);
}

void ImageView::updateFlippedX()
{
    if (_imageRenderer != nullptr) {
        flipRendererX(_imageRenderer, _scale9Enabled, _flippedX);
    }
}

void ImageView::updateFlippedY()
{
    if (_imageRenderer != nullptr) {
        flipRendererY(_imageRenderer, _scale9Enabled, _flippedY);
    }
}

void ImageView::onSizeChanged()
{
    Widget::onSizeChanged();
    _imageRendererAdaptDirty = true;
}

void ImageView::adaptRenderers()
{
    // A node made later is fitted at the first visit after.
    if (_imageRendererAdaptDirty && _imageRenderer != nullptr) {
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
    // The mode goes first, so the picture is loaded into a node of the model's kind. A model
    // without a picture leaves this view's own picture in place.
    setScale9Enabled(imageView->_scale9Enabled);
    loadTexture(imageView->_textureFile, imageView->_imageTexType);
    setCapInsets(imageView->_capInsets);
}

} // namespace ui
} // namespace engine
