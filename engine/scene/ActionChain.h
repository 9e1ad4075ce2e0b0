#pragma once

#include <vector>

#include "engine/scene/ExtraAction.h"
#include "engine/scene/FiniteTimeAction.h"

namespace engine {

// Folds the actions up to the first null from the left into a chain of pairs (Sequence
// or Spawn); a lone action is paired with an empty one. Null when the first is null.
template <class Pair, class Range>
Pair* chainActions(const Range& actions)
{
    std::vector<FiniteTimeAction*> present;
    for (FiniteTimeAction* action : actions) {
        if (!action) {
            break; // the list's end mark
        }
        present.push_back(action);
    }
    if (present.empty()) {
        return nullptr;
    }
    if (present.size() == 1) {
        return Pair::createWithTwoActions(present[0], ExtraAction::create());
    }
    Pair* chain = Pair::createWithTwoActions(present[0], present[1]);
    for (size_t i = 2; i < present.size(); ++i) {
        chain = Pair::createWithTwoActions(chain, present[i]);
    }
    return chain;
}

} // namespace engine
