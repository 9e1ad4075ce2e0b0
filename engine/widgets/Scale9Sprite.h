#pragma once

#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;
class SpriteBatchNode;
class SpriteFrame;

namespace extension {

// One image stretched to any size without distorting its borders: cap insets cut it
// into a 3 x 3 grid whose corners keep their size, whose edges stretch along one axis
// and whose centre stretches along both. The nine slices are plain children.
//
// Cap insets are (left border width, top border height, centre width, centre height)
// in the image's own points, origin at its top-left corner; zero means equal thirds.
class Scale9Sprite : public Node {
public:
    // An empty nine-slice sprite; one of the init operations loads an image.
    static Scale9Sprite* create();
    static Ref* createInstance() { return create(); }

    Scale9Sprite();
    ~Scale9Sprite() override;

    std::string getDescription() const override { return "Scale9Sprite"; }
    bool init() override;

    void setContentSize(const Size& size) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    // Without an image these change nothing.
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    // False, and nothing changes, for a name the sprite-frame cache does not hold.
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name);
    // Slices the batch node's texture when there is one; an empty sprite otherwise.
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    // Replaces the slices with those of the rectangle of the batch node's texture.
    virtual bool updateWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* spriteFrame);

    virtual Size getImageSize() const { return _originalSize; }
    virtual Size getPreferredSize() const { return _preferredSize; }
    virtual void setPreferredSize(const Size& size);
    virtual Rect getCapInsets() const { return _capInsets; }
    // Re-slices the image; the displayed size stays.
    virtual void setCapInsets(const Rect& capInsets);
    virtual float getInsetLeft() const { return _insetLeft; }
    virtual void setInsetLeft(float inset);
    virtual float getInsetTop() const { return _insetTop; }
    virtual void setInsetTop(float inset);
    virtual float getInsetRight() const { return _insetRight; }
    virtual void setInsetRight(float inset);
    virtual float getInsetBottom() const { return _insetBottom; }
    virtual void setInsetBottom(float inset);


protected:
    // Without an image its displayed values reach no child.
    void cascadeToNewChild(Node* child) override;
private:
    // The insets in use: the given ones within the image, or equal thirds for zero.
    Rect internalInsets(const Rect& capInsets, const Size& imageSize) const;
    void createSlices(const Rect& rect, bool rotated);
    void releaseSlices();
    void updatePositions();
    void updateCapInsetsFromDistances();

    bool _spritesGenerated = false;
    Rect _spriteRect;
    bool _spriteFrameRotated = false;
    Rect _capInsetsInternal;
    bool _positionsAreDirty = false;
    SpriteBatchNode* _scale9Image = nullptr; // retained

    Sprite* _topLeft = nullptr; // the nine slices, retained
    Sprite* _top = nullptr;
    Sprite* _topRight = nullptr;
    Sprite* _left = nullptr;
    Sprite* _centre = nullptr;
    Sprite* _right = nullptr;
    Sprite* _bottomLeft = nullptr;
    Sprite* _bottom = nullptr;
    Sprite* _bottomRight = nullptr;

    bool _opacityModifyRGB = false;
    Size _originalSize;
    Size _preferredSize;
    Rect _capInsets;
    float _insetLeft = 0.0f;
    float _insetTop = 0.0f;
    float _insetRight = 0.0f;
    float _insetBottom = 0.0f;
};

} // namespace extension
} // namespace engine
