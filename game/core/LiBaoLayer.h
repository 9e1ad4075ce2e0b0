#pragma once

#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/widgets/Widget.h"
#include "game/data/LibaoContent.h"

// The gift-pack pop-up: lists what a pack gave, two cells a row; it only shows (the
// server booked the pack's contents, and the screen that claimed it stored them). Its
// button only closes it (a shrink, then hidden, then "lingquchenggong"). The screen that
// owns it adds it once and calls showCells for every pack; closing hides it, so it is
// reused.
class LiBaoLayer : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "SavlenUI_crbb.ExportJson";
    static constexpr int kLayoutTag = 124;
    static constexpr float kCloseSeconds = 0.3f;
    static constexpr float kClosedScale = 0.2f;

    static LiBaoLayer* create();

    bool init() override;

    // Builds the pop-up for pack id with the cells it gave and shows it.
    void showCells(int id, std::vector<LibaoCell> cells);
    // "Button_crbb": closes the pop-up.
    void lingquCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // Loads a reward picture file into an image view; a file the bundle lacks (a
    // decoration without its icon) shows the gift picture instead of what was there.
    static void setPicture(engine::ui::Widget* image, const std::string& file);
    static constexpr const char* kGiftPicture = "richong/hds5001.png";

    // The cells of the last pack shown (drawn ingredients included).
    const std::vector<LibaoCell>& getCells() const { return _cells; }
    engine::ui::Widget* getLayoutRoot() const { return _root; }

private:
    // Shows one cell: its name and picture.
    static void fillCell(engine::ui::Widget* cell, const LibaoCell& item, const LibaoContent& packs);
    void closed();
    engine::ui::Widget* widget(const char* name) const;

    engine::ui::Widget* _root = nullptr; // a child
    std::vector<LibaoCell> _cells;
};
