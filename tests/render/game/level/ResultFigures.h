#pragma once

#include <string>

#include "engine/core/StringUtils.h"
#include "engine/text/LabelProtocol.h"
#include "game/level/GameOverLayer.h"

namespace resulttest {

// What a result pop-up was filled with, in one line: won, stars, coins served, the
// pleased and displeased lines, the level and the stamina shown ("-" on a lost result).
inline std::string figures(const GameOverLayer* result)
{
    if (result == nullptr) {
        return "<no result>";
    }
    const auto* stamina = dynamic_cast<const engine::LabelProtocol*>(result->getWidgetByName("AtlasLabel_16_zuanshi"));
    return engine::formatString("won %d stars %d served %d happy %d unhappy %d level %d stamina %s", result->isWin ? 1 : 0,
        result->xingshu, result->jinbiFen, result->manyiFen, result->bumanyiFen, result->guankaId,
        stamina != nullptr ? stamina->getString().c_str() : "-");
}

} // namespace resulttest
