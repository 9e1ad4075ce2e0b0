#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ledgersim {

// One step of a simulation run. Its parameters are read against the state the run is
// in (a device's next level, a chest it may claim), so a trace with steps dropped still
// runs: a step that cannot happen then does nothing.
struct Step {
    std::string op;
    int device = 0;
    int a = 0;
    int b = 0;

    std::string text() const;
    static bool parse(const std::string& line, Step& out);
};

// The kinds of step a run draws from, by family.
enum class Family { Play, Upload, Network, Kill, Store, Account, Settle };
Family familyOf(const std::string& op);

// A run's shape and steps: how many accounts, and its steps (settle points included,
// the last step always one).
struct Trace {
    uint32_t seed = 0;
    int accounts = 1;
    std::vector<Step> steps;

    std::string text() const;
    static bool parse(const std::string& text, Trace& out);
    // Draws a run of `count` steps from seed over the step kinds in `ops` (all when empty).
    static Trace generate(uint32_t seed, int count, const std::set<std::string>& ops);
    // Every step kind the generator knows.
    static const std::vector<std::string>& allOps();
};

} // namespace ledgersim
