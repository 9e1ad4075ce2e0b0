#pragma once

namespace engine {
class Node;
}

// Logs the visible widgets (and armatures, class "Armature") of the running scene in
// drawing order, one line each:
//   layout: <index> <parent index|-1> <class> <name> <x> <y> <w> <h> <flags>
// the box in design points (origin bottom left), cut to the clipping panels above it;
// flags: t (takes touches), b (a panel with a background), a (a text with a fixed box),
// '-' for none. A line "layout: end <count>" closes the report. The e2e layout check
// reads it.
class LayoutReport {
public:
    static void logRunningScene();
};
