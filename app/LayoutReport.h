#pragma once

namespace engine {
class Node;
}

// Logs the visible widgets of the running scene in drawing order, and the pictures a
// player sees that are no widgets: armatures (class "Armature") with each shown bone
// picture (class "Bone") under them, and darkenings over the whole window (class "Mask":
// a coloured layer, or a guide's mask with a hole). One line each:
//   layout: <index> <parent index|-1> <class> <name> <x> <y> <w> <h> <flags> <details>
// the box in design points (origin bottom left), cut to the clipping panels above it;
// flags: t (takes touches), b (a panel with a background), a (a text with a fixed box),
// g (a gate holds its touches back), '-' for none. Details are key=value pairs joined by
// ';' ('-' for none): pic (the picture file or sheet frame of an image, a panel's
// background, a text atlas's char map or a bone), cap and scale (a nine-slice picture's
// cap insets in its pixels and its size on screen in percent), glyph (the tallest
// letter in points of a text or a button's title, any font), lines and last (its lines
// and the letters of its last line), dim
// (a mask's opacity of 255) and hole (the box a mask leaves clear). A line
// "layout: end <count>" closes the report. The e2e layout check reads it.
class LayoutReport {
public:
    static void logRunningScene();
};
