#pragma once

namespace engine::ui {
class Widget;
} // namespace engine::ui

// The line a screen shows in place of its content when its list could not be loaded
// (the "jiazaishibai" words), so a failed load never passes for an empty list. It is a
// text widget named kName, centred on the area it is put on, above the area's children.
class LoadNotice {
public:
    static constexpr const char* kName = "Label_jiazaishibai";
    static constexpr const char* kWord = "jiazaishibai";
    static constexpr int kFontSize = 22;
    static constexpr int kZOrder = 100;

    LoadNotice() = delete;

    // Shows the notice on area (made on first use) or hides it; nothing for a null area.
    static void show(engine::ui::Widget* area, bool shown);
    // The notice is on area and visible.
    static bool shownOn(const engine::ui::Widget* area);
};
