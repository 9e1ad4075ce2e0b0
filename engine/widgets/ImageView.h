#pragma once

#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/widgets/Widget.h"

namespace engine {
namespace ui {

// Shows one image from a file or a sprite frame, scaled as a whole or stretched as a
// nine-slice image. Takes no touches unless asked. The image node is made with the first
// image (or when asked for), of the kind nine-slice asks for then.
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName, TextureResType type = TextureResType::LOCAL_FILE);
    static Ref* createInstance() { return create(); }

    ImageView();
    ~ImageView() override;

    std::string getDescription() const override { return "ImageView"; }
    bool init() override;
    virtual bool init(const std::string& imageFileName, TextureResType type);

    // An empty name keeps the current image.
    void loadTexture(const std::string& fileName, TextureResType type = TextureResType::LOCAL_FILE);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    // Stored always; applied while nine-slice is on.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    // The picture last loaded (a file or a sheet frame name).
    const std::string& getTextureFile() const { return _textureFile; }

    // While nine-slice is on the image keeps the size set on it: ignoring is refused.
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override { return imageRenderer(); }
    Size getVirtualRendererSize() const override { return _imageTextureSize; }

protected:
    void onSizeChanged() override;
    void initRenderer() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

private:
    // The image node, made and placed when missing.
    Node* imageRenderer();
    // A new image node of the kind nine-slice asks for, flipped as the image view.
    Node* makeImageRenderer();

    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    Node* _imageRenderer = nullptr; // a Sprite, or a Scale9Sprite while nine-slice is on
    std::string _textureFile;
    TextureResType _imageTexType = TextureResType::LOCAL_FILE;
    Size _imageTextureSize;
    bool _imageRendererAdaptDirty = true;
};

} // namespace ui
} // namespace engine
