#pragma once

#include "engine/editor-data/DisplayData.h"

namespace editor {

// A particle system; displayName is the particle property list's path.
class ParticleDisplayData : public DisplayData {
public:
    ParticleDisplayData();
};

} // namespace editor
