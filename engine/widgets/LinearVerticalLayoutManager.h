#pragma once

#include "engine/widgets/LayoutManager.h"

namespace engine {
namespace ui {

// Stacks the children with linear parameters from the top down; gravity places each
// one across the column.
class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    bool init() { return true; }

    void doLayout(LayoutProtocol* layout) override;
};

} // namespace ui
} // namespace engine
