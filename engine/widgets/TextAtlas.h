#pragma once

#include <string>

#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Widget.h"

namespace engine {

class Label;

namespace ui {

// Text drawn from a character map: an image of fixed-size cells in character order.
// The game's coins, scores and counters.
class TextAtlas : public Widget, public LabelProtocol {
public:
    static TextAtlas* create();
    static TextAtlas* create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
        int itemHeight, const std::string& startCharMap);
    static Ref* createInstance() { return create(); }

    TextAtlas();
    ~TextAtlas() override;

    std::string getDescription() const override { return "TextAtlas"; }
    bool init() override;
    virtual bool init(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
        const std::string& startCharMap);

    // The first cell of the map shows the first byte of startCharMap (code 0 when empty).
    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
        const std::string& startCharMap);
    // An unchanged text costs nothing: counters set every frame skip the layout.
    void setString(const std::string& value) override;
    const std::string& getString() const override;
    const std::string& getCharMapFile() const { return _charMapFileName; }

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

protected:
    void onSizeChanged() override;
    void initRenderer() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override { return create(); }
    void copySpecialProperties(Widget* model) override;

private:
    void labelChanged();

    Label* _labelAtlasRenderer = nullptr;
    std::string _stringValue;
    std::string _charMapFileName;
    int _itemWidth = 0;
    int _itemHeight = 0;
    std::string _startCharMap;
    bool _labelAtlasRendererAdaptDirty = true;
};

} // namespace ui
} // namespace engine
