/*
 * Marks the data as a particle display from construction on.
 */
#include "engine/editor-data/ParticleDisplayData.h"

namespace editor {

ParticleDisplayData::ParticleDisplayData()
{
    displayType = DisplayType::PARTICLE;
}

} // namespace editor
