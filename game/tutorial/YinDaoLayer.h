#pragma once

#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/widgets/Widget.h"
#include "game/core/MenuLayer.h"

namespace engine {
class Node;
} // namespace engine

// The tutorial's speech panel on "SavlenUI_yindao.ExportJson": six pages, each a dialogue
// box with its speaker and a text area. Guide steps show lines on it, plain or as rich
// text of coloured pieces; after a lost level the root layer shows page 3, which offers
// the upgrade screen. Pages 3 and 5 carry buttons. Made once by the root layer.
class YinDaoLayer : public MenuLayer {
public:
    static constexpr int kPages = 6;
    static constexpr int kRootTag = 123;
    static constexpr int kRichTextZ = 10;
    static constexpr float kFontSize = 18.0f;
    static constexpr const char* kLayoutFile = "SavlenUI_yindao.ExportJson";
    static constexpr const char* kRichTextName = "_richText";

    static YinDaoLayer* create();

    bool init() override;

    virtual int getPage() const { return page; }
    virtual void setPage(int shown) { page = shown; }

    // Shows that page alone and starts its speaker.
    void setLayer(int shown);
    // Page 3 after a lost level: "差一点" (the layout's line) only when the level came
    // close to its goal, else the line that upgrades make guests happier.
    void showLostHint(bool close);
    // One plain piece on the current page (the page argument is not used); an empty one
    // leaves the page to its speaker and art, without the speech box.
    void showDuiHua(bool hint, const std::string& text, int unused);
    // Rich text: plain normal, marked highlighted (, after normal).
    void showDuiHua(bool hint, const std::string& plain, const std::string& marked);
    void showDuiHua(bool hint, const std::string& plain, const std::string& marked, const std::string& after);
    // The current page's figure plays the movement, then the three pieces.
    void showDuiHua(bool hint, const std::string& movement, const std::string& plain, const std::string& marked,
        const std::string& after);

    void buttonCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // Where the page shown lies in the window: the world boxes of its shown pieces (the
    // speech box, the speaker, the hint, the buttons); none while the layer is hidden.
    std::vector<engine::Rect> shownBoxes() const;

    engine::ui::Widget* getRootWidget() const { return rootWidget; }
    engine::ui::Widget* seek(const std::string& name) const;

private:
    // The speakers and rich-text holders beside the layout's placeholders.
    void addSpeaker(const std::string& placeholder, const std::string& name, int figure);
    void addTextHolder(int onPage);
    void setHint(bool hint);
    // The current page's speech box.
    void showBox(bool shown);
    void showPieces(bool hint, const std::string* pieces, int count);
    void playOn(const std::string& armature, const std::string& movement) const;
    // The node named so among the children of the widget's parent.
    engine::Node* sibling(const std::string& widget, const std::string& name) const;

    engine::ui::Widget* rootWidget = nullptr; // a child
    // Page 3's own line, for a level lost by a little.
    std::string closeHint;
    int page = 4;
};
