#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/editor-data/DisplayType.h"

namespace editor {

// One thing a bone can show.
class DisplayData : public engine::Ref {
public:
    DisplayData() = default;
    ~DisplayData() override = default;

    virtual void copy(const DisplayData* displayData);

    DisplayType displayType = DisplayType::NONE;
    std::string displayName;
};

} // namespace editor
