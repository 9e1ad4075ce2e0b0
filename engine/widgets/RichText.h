#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color3B.h"
#include "engine/core/Vector.h"
#include "engine/widgets/RichElement.h"
#include "engine/widgets/Widget.h"

namespace engine {

class Label;

namespace ui {

class RichElementImage;
class RichElementText;

// A paragraph of runs (coloured text in its own font and size, and pictures) wrapped
// into lines inside the widget's width, hanging from its top edge. Lines break where
// the room runs out, with a share of characters estimated from the run's width; a
// picture is never split. While the widget adapts to its content nothing wraps and it
// takes the size of its one line. Formatting waits for the next draw after a change. A
// rich text takes no touches and is not made by class name.
class RichText : public Widget {
public:
    static RichText* create();

    RichText();
    ~RichText() override;

    std::string getDescription() const override { return "RichText"; }
    bool init() override;

    // Appended in display order (retained); null is refused.
    void pushBackElement(RichElement* element);
    const Vector<RichElement*>& getElements() const { return _richElements; }
    // The gap under each line.
    void setVerticalSpace(float space);
    float getVerticalSpace() const { return _verticalSpace; }

    // The renderer container follows the widget's anchor.
    void setAnchorPoint(const Vec2& anchorPoint) override;
    // A disabled rich text is neither formatted nor drawn.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override;

    // Builds the lines now when something changed (the next draw does it otherwise).
    void formatText();
    // The parent of every line's renderers.
    Node* getRendererContainer() const { return _elementRenderersContainer; }

protected:
    void initRenderer() override;

private:
    void addText(const RichElementText& element);
    void addImage(const RichElementImage& element);
    void addNewLine();
    bool currentLineEmpty() const { return _lines.empty() || _lines.back().empty(); }
    void pushToContainer(Node* renderer, const Color3B& color, uint8_t opacity);
    void formatRenderers();
    Label* makeLabel(const std::string& text, const std::string& fontName, float fontSize) const;

    bool _formatTextDirty = true;
    Vector<RichElement*> _richElements;
    std::vector<Vector<Node*>> _lines; // only while formatting
    float _leftSpaceWidth = 0.0f;
    float _verticalSpace = 0.0f;
    Node* _elementRenderersContainer = nullptr;
};

} // namespace ui
} // namespace engine
