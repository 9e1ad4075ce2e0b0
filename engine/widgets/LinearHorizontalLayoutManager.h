#pragma once

#include "engine/widgets/LayoutManager.h"

namespace engine {
namespace ui {

// Lines the children with linear parameters up from left to right; gravity places each
// one across the row.
class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();
    bool init() { return true; }

    void doLayout(LayoutProtocol* layout) override;
};

} // namespace ui
} // namespace engine
