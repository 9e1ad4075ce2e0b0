#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
class Size;
namespace ui {
class Widget;
} // namespace ui
} // namespace engine

// Where the screens get their widget trees: the layout file of that name, read by the
// editor's layout reader. Tests may hand in their own trees. A screen without its tree,
// or a tree without a widget the screen looks up, keeps working without it: find logs
// what is missing and gives null.
class ScreenLayout {
public:
    using Loader = std::function<engine::ui::Widget*(const std::string& file)>;

    ScreenLayout() = delete;

    // The root of the file's tree (autoreleased, not yet added anywhere); null, logged,
    // when the file cannot be read.
    static engine::ui::Widget* load(const std::string& file);
    // load, then the root gets the tag and joins parent; null as load.
    static engine::ui::Widget* attach(engine::Node* parent, const std::string& file, int tag);
    // Null restores the layout reader.
    static void setLoader(Loader loader);

    // The first widget of that name under root, depth first; null, logged with the
    // screen's name, when there is none.
    static engine::ui::Widget* find(engine::ui::Widget* root, const std::string& name, const char* screen);

    // Whether root, placed in its parent, paints every point of the box (0, 0, size) of
    // that parent opaquely with its own background colour: anything a screen draws
    // under it there never shows.
    static bool coversOpaquely(const engine::ui::Widget* root, const engine::Size& size);

    // A text drawn on a tile (its centre inside its parent image or button) stays inside
    // the tile's width: a long count ("x5000") is moved in, and shrunk when wider.
    static void keepOnTile(engine::ui::Widget* text);

private:
    static Loader& loader();
};
