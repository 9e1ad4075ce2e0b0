#pragma once

#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/widgets/Widget.h"
#include "game/data/LibaoContent.h"

// The gift-pack pop-up: lists what a pack holds, two cells a row, and grants it while it
// is built; its button only closes it (a shrink, then hidden, then "lingquchenggong").
// The screen that owns it adds it once and calls showLibao for every pack; closing
// hides it, so it is reused. Random-ingredient packs draw each unit with the game's
// random function.
class LiBaoLayer : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_crbb.ExportJson";
    static constexpr int kLayoutTag = 124;
    static constexpr float kCloseSeconds = 0.3f;
    static constexpr float kClosedScale = 0.2f;

    static LiBaoLayer* create();

    bool init() override;

    // Builds the pop-up for pack id, grants every cell and shows it; false (hidden, the
    // player told) when the store dropped the grant.
    bool showLibao(int id);
    // "Button_crbb": closes the pop-up.
    void lingquCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // Loads a reward picture file into an image view; a file the bundle lacks (a
    // decoration without its icon) shows the gift picture instead of what was there.
    static void setPicture(engine::ui::Widget* image, const std::string& file);
    static constexpr const char* kGiftPicture = "richong/hds5001.png";

    // The cells of the last pack shown, as granted (drawn ingredients included).
    const std::vector<LibaoCell>& getCells() const { return _cells; }
    engine::ui::Widget* getLayoutRoot() const { return _root; }

private:
    // Fills cell k and grants what it shows; a drawn ingredient replaces the cell.
    // Shows and grants every cell of the pack.
    void fillPack(int id);
    void fillCell(engine::ui::Widget* cell, LibaoCell& item, const LibaoContent& packs);
    void closed();
    engine::ui::Widget* widget(const char* name) const;

    engine::ui::Widget* _root = nullptr; // a child
    std::vector<LibaoCell> _cells;
};
