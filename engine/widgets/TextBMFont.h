#pragma once

#include <string>

#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Widget.h"

namespace engine {

class Label;

namespace ui {

// Text in a bitmap font described by a font file. Shows nothing until a font file is
// set; text set before that is kept and shown then.
class TextBMFont : public Widget, public LabelProtocol {
public:
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    static Ref* createInstance() { return create(); }

    TextBMFont();
    ~TextBMFont() override;

    std::string getDescription() const override { return "TextBMFont"; }
    bool init() override;
    virtual bool init(const std::string& text, const std::string& fntFile);

    // An empty name keeps the current font. A file the label cannot read leaves the
    // text in the system font (logged by the label).
    void setFntFile(const std::string& fileName);
    const std::string& getFntFile() const { return _fntFileName; }
    // An unchanged text costs nothing: counters set every frame skip the layout.
    void setString(const std::string& value) override;
    // The text as set, shown or not yet.
    const std::string& getString() const override { return _stringValue; }

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    void onSizeChanged() override;
    void initRenderer() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

private:
    // Shows the stored text in the loaded font.
    void showString();

    Label* _labelBMFontRenderer = nullptr;
    bool _fntFileHasInit = false;
    std::string _fntFileName;
    std::string _stringValue;
    bool _labelBMFontRendererAdaptDirty = true;
};

} // namespace ui
} // namespace engine
