/*
 * Makes, writes and reads the step lists a simulation runs. generate draws steps by weight from
 * one seeded random source, text turns a trace into lines, and parse reads those lines back, so a
 * trace can be kept and replayed without drawing again. The table of draws feeds both generate and
 * allOps, so a step added there reaches both, while familyOf sorts step names by its own list.
 */
#include "tests/sim/SimTrace.h"

#include <random>
#include <sstream>

namespace ledgersim {

namespace {

struct OpDraw {
    const char* op;
    int weight;
};

// The steps and how often each is drawn.
const OpDraw kDraws[] = {
    {"win", 10}, {"buy", 4}, {"refresh", 3}, {"collect", 2}, {"upgrade", 3}, {"chest", 3}, {"day", 2},
    {"tick", 12},
    {"lose", 3}, {"drop", 4}, {"late", 3}, {"slow", 2},
    {"kill", 3},
    {"refuse", 2}, {"copy", 3}, {"restore", 2}, {"salvage", 1}, {"move", 1}, {"clone", 1}, {"machine", 1},
    {"login", 4}, {"switch", 2}, {"offline", 2}, {"online", 3},
};

} // namespace

std::string Step::text() const
{
    std::ostringstream out;
    out << op << ' ' << device << ' ' << a << ' ' << b;
    return out.str();
}

// Needs all four fields, so "win 1 3" fails while "win 1 3 120" gives device 1, a 3 and b 120. out
// changes only on success.
bool Step::parse(const std::string& line, Step& out)
{
    std::istringstream in(line);
    Step step;
    if (!(in >> step.op >> step.device >> step.a >> step.b)) {
        return false;
    }
    out = step;
    return true;
}

Family familyOf(const std::string& op)
{
    if (op == "win" || op == "buy" || op == "refresh" || op == "collect" || op == "upgrade" || op == "chest"
        || op == "day") {
        return Family::Play;
    }
    if (op == "tick") {
        return Family::Upload;
    }
    if (op == "lose" || op == "drop" || op == "late" || op == "slow") {
        return Family::Network;
    }
    if (op == "kill") {
        return Family::Kill;
    }
    if (op == "login" || op == "switch" || op == "offline" || op == "online") {
        return Family::Account;
    }
    if (op == "settle") {
        return Family::Settle;
    }
    // The remaining draws, such as "copy" and "clone", land here, and so does any name not listed
    // above; a new step of another family needs its own case.
    return Family::Store;
}

const std::vector<std::string>& Trace::allOps()
{
    static const std::vector<std::string> ops = [] {
        std::vector<std::string> all;
        for (const OpDraw& draw : kDraws) {
            all.push_back(draw.op);
        }
        return all;
    }();
    return ops;
}

std::string Trace::text() const
{
    std::ostringstream out;
    out << "seed " << seed << "\naccounts " << accounts << '\n';
    for (const Step& step : steps) {
        out << step.text() << '\n';
    }
    return out.str();
}

// Blank lines and lines starting with '#' are skipped. One bad step line rejects the whole text
// and leaves out as it was.
bool Trace::parse(const std::string& text, Trace& out)
{
    std::istringstream in(text);
    std::string line;
    Trace trace;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "seed") {
            words >> trace.seed;
        } else if (word == "accounts") {
            words >> trace.accounts;
        } else {
            Step step;
            if (!Step::parse(line, step)) {
                return false;
            }
            trace.steps.push_back(step);
        }
    }
    out = trace;
    return true;
}

// The same seed, count and ops give the same trace with the same standard library. Changing the
// table's weights or order, or adding a draw, changes what existing seeds produce. An empty ops
// allows every step in the table.
Trace Trace::generate(uint32_t seed, int count, const std::set<std::string>& ops)
{
    std::mt19937 random(seed);
    const auto draw = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Trace trace;
    trace.seed = seed;
    trace.accounts = draw(1, 2);
    std::vector<OpDraw> pool;
    int total = 0;
    for (const OpDraw& entry : kDraws) {
        if (ops.empty() || ops.count(entry.op) > 0) {
            pool.push_back(entry);
            total += entry.weight;
        }
    }
    // Devices 0 and 1 start; a clone may add device 2.
    for (int n = 0; n < count; ++n) {
        // Settle steps come on top of count: 40 draws get one before draws 16 and 32 and one at
        // the end, 43 steps in all.
        if (n > 0 && n % 16 == 0) {
            trace.steps.push_back({"settle", 0, 0, 0});
        }
        // Walks the pool, taking off each weight until pick falls inside one. With the full table,
        // a pick of 12 passes "win" (10), leaving 2, which is below the 4 of "buy", so "buy" is
        // chosen.
        int pick = draw(0, total - 1);
        const OpDraw* chosen = &pool.front();
        for (const OpDraw& entry : pool) {
            if (pick < entry.weight) {
                chosen = &entry;
                break;
            }
            pick -= entry.weight;
        }
        Step step{chosen->op, draw(0, 2), 0, 0};
        if (step.op == "win") {
            step.a = draw(1, 3);       // stars
            step.b = 10 * draw(1, 12); // coins
        } else if (step.op == "buy") {
            step.a = draw(1, 7); // prop
        } else if (step.op == "upgrade") {
            step.a = draw(1, 14); // utensil
        } else if (step.op == "chest") {
            step.a = draw(1, 3); // the n-th chest the device may claim
        } else if (step.op == "kill" || step.op == "refuse") {
            step.a = draw(0, 10); // commits first
        }
        trace.steps.push_back(step);
    }
    trace.steps.push_back({"settle", 0, 0, 0});
    return trace;
}

} // namespace ledgersim
