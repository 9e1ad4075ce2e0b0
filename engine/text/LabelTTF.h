#pragma once

#include <string>

#include "engine/core/Size.h"
#include "engine/platform/TextAlignment.h"
#include "engine/render/BlendProtocol.h"
#include "engine/scene/Node.h"
#include "engine/text/LabelProtocol.h"

namespace engine {

class Label;

// The older text node made from a font name and size: a plain node around one
// system-font Label, its child, which draws the text. Tint and fade reach the label.
class LabelTTF : public Node, public LabelProtocol, public BlendProtocol {
public:
    // Never null.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
        const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
        TextVAlignment vAlignment = TextVAlignment::TOP);

    LabelTTF();
    LabelTTF(const LabelTTF&) = delete;
    LabelTTF& operator=(const LabelTTF&) = delete;

    // Dimensions are cut to whole points.
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
        const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
        TextVAlignment vAlignment = TextVAlignment::TOP);

    void setString(const std::string& text) override;
    const std::string& getString() const override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    // Flipping replaces the inner label's scale on that axis.
    virtual void setFlippedX(bool flippedX);
    virtual void setFlippedY(bool flippedY);

    Label* getRenderLabel() const { return _renderLabel; }

    // Node
    std::string getDescription() const override;
    // The inner label's, taken again on every call.
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

private:
    Label* _renderLabel = nullptr; // a child
    bool _contentDirty = false;
};

} // namespace engine
