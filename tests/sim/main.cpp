// The ledger simulation: devices, stores and a lossy network against the real test
// server, every play tallied and checked at each settle point. See README.md
// ("The ledger simulation") for what it checks and how to replay a seed.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hostkit/Bundle.h"
#include "tests/sim/LedgerSim.h"
#include "tests/sim/SimServer.h"
#include "tests/sim/SimTrace.h"
#include "tests/sim/StoreFaults.h"

namespace {

using ledgersim::LedgerSim;
using ledgersim::SimServer;
using ledgersim::Trace;

// The seeds CI runs, over every step kind (README.md names the roads random seeds still
// find).
constexpr uint32_t kCiSeeds = 8;
constexpr int kCiSteps = 40;

// Traces run first, then the seeds, then random seeds for the given seconds.
struct Options {
    std::vector<uint32_t> seeds;
    std::string trace;
    std::string traces; // a folder of traces (*.txt)
    int steps = 64;
    std::set<std::string> ops;
    double seconds = 0.0;
    bool shrink = true;
    bool verbose = false;
    std::string findings;
};

// Empty items are dropped, so "a,,b" gives two names. Empty text gives the empty set, which the
// generator takes as all kinds.
std::set<std::string> splitOps(const std::string& text)
{
    std::set<std::string> ops;
    std::istringstream in(text);
    std::string op;
    while (std::getline(in, op, ',')) {
        if (!op.empty()) {
            ops.insert(op);
        }
    }
    return ops;
}

// Gives each run, shrinking candidates included, its own numbered folder, so none starts from the
// stores of another. The server is shared by reference and must outlive the runner.
class Runner {
public:
    Runner(SimServer& server, std::string folder)
        : _server(server)
        , _folder(std::move(folder))
    {
    }

    // True when the trace runs clean; failure says what broke.
    bool run(const Trace& trace, std::string& failure, int* steps = nullptr)
    {
        ++_runs;
        LedgerSim sim(_server, _folder + "/run" + std::to_string(_runs), _runs);
        const bool clean = sim.run(trace, failure);
        if (steps != nullptr) {
            *steps = sim.stepsRun();
        }
        return clean;
    }

    // Drops steps while the trace still fails (delta debugging), within a budget of runs.
    Trace shrink(Trace trace, std::string& failure)
    {
        // The closing step is set aside and put back on each candidate, so a shortened trace still
        // ends in its settle point. The trace must hold at least one step.
        std::vector<ledgersim::Step> steps(trace.steps.begin(), trace.steps.end() - 1);
        const ledgersim::Step last = trace.steps.back();
        size_t parts = 2;
        // Each candidate costs a whole simulation run. Once the budget is spent, the shortest
        // failing trace so far is returned.
        int budget = 300;
        while (steps.size() >= 1 && budget > 0) {
            // Rounded up so that the chunks cover all steps: 7 steps in 2 parts give chunks of 4
            // and 3.
            const size_t chunk = (steps.size() + parts - 1) / parts;
            bool reduced = false;
            for (size_t start = 0; start < steps.size() && budget > 0; start += chunk) {
                Trace candidate = trace;
                candidate.steps.assign(steps.begin(), steps.begin() + static_cast<long>(start));
                candidate.steps.insert(candidate.steps.end(),
                    steps.begin() + static_cast<long>(std::min(steps.size(), start + chunk)), steps.end());
                candidate.steps.push_back(last);
                std::string why;
                --budget;
                // Any failure counts, even one with another message, which then replaces the old
                // one.
                if (!run(candidate, why)) {
                    steps.assign(candidate.steps.begin(), candidate.steps.end() - 1);
                    failure = why;
                    // One part fewer keeps the chunk size: 12 steps in 4 parts are chunks of 3,
                    // and so are the 9 left in 3 parts. The scan starts over because positions
                    // have shifted.
                    parts = std::max<size_t>(parts - 1, 2);
                    reduced = true;
                    break;
                }
            }
            if (!reduced) {
                // The chunks were single steps by now, so no finer split exists. Otherwise the
                // split doubles, up to one step a part.
                if (parts >= steps.size()) {
                    break;
                }
                parts = std::min(steps.size(), parts * 2);
            }
        }
        trace.steps = steps;
        trace.steps.push_back(last);
        return trace;
    }

private:
    SimServer& _server;
    std::string _folder;
    int _runs = 0;
};

// shrunk is null when shrinking was off; the findings file then gets the full trace instead.
void report(const Options& options, const Trace& trace, const std::string& failure, const Trace* shrunk,
    const std::string& shrunkFailure)
{
    std::fprintf(stderr, "ledger_sim: seed %u FAILED: %s\n", trace.seed, failure.c_str());
    if (shrunk != nullptr) {
        std::fprintf(stderr, "ledger_sim: shrunk to %zu steps (%s):\n%s", shrunk->steps.size(), shrunkFailure.c_str(),
            shrunk->text().c_str());
    }
    std::fprintf(stderr, "ledger_sim: replay with LEDGER_SIM_SEED=%u (the whole run) or LEDGER_SIM_TRACE=<file> "
                         "holding the trace above\n",
        trace.seed);
    if (!options.findings.empty()) {
        std::ofstream out(options.findings, std::ios::app);
        out << "## seed " << trace.seed << "\n" << failure << "\n\n```\n"
            << (shrunk != nullptr ? shrunk->text() : trace.text()) << "```\n"
            << (shrunk != nullptr ? "shrunk: " + shrunkFailure + "\n" : "") << "\n";
    }
}

int usage()
{
    std::fprintf(stderr,
        "usage: ledger_sim [--seed N]... [--seeds A-B] [--trace FILE] [--traces DIR] [--steps N] [--ops a,b,...]\n"
        "                  [--for SECONDS] [--no-shrink] [--findings FILE] [--verbose] [--ci]\n"
        "  LEDGER_SIM_SEED and LEDGER_SIM_TRACE do what --seed and --trace do.\n");
    return 2;
}

} // namespace

// Returns 0 when no run failed, 1 when one did or the setup failed, and 2 for an unknown option or
// traces that cannot be read.
int main(int argc, char** argv)
{
    Options options;
    bool ci = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i past the value so that the loop does not take it for an option. A missing value
        // gives empty text, which the number options read as 0.
        const auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--seed") {
            options.seeds.push_back(static_cast<uint32_t>(std::strtoul(next().c_str(), nullptr, 10)));
        } else if (arg == "--seeds") {
            const std::string range = next();
            // "3-7" adds seeds 3 to 7 and "5" adds just 5. strtoul stops at the dash, so low can
            // be read from the whole text.
            const size_t dash = range.find('-');
            const uint32_t low = static_cast<uint32_t>(std::strtoul(range.c_str(), nullptr, 10));
            const uint32_t high =
                dash == std::string::npos ? low : static_cast<uint32_t>(std::strtoul(range.c_str() + dash + 1, nullptr, 10));
            for (uint32_t seed = low; seed <= high; ++seed) {
                options.seeds.push_back(seed);
            }
        } else if (arg == "--trace") {
            options.trace = next();
        } else if (arg == "--traces") {
            options.traces = next();
        } else if (arg == "--steps") {
            options.steps = std::atoi(next().c_str());
        } else if (arg == "--ops") {
            options.ops = splitOps(next());
        } else if (arg == "--for") {
            options.seconds = std::atof(next().c_str());
        } else if (arg == "--no-shrink") {
            options.shrink = false;
        } else if (arg == "--findings") {
            options.findings = next();
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--ci") {
            ci = true;
        } else {
            return usage();
        }
    }
    // Replaces the seeds of the command line rather than adding to them; an empty variable counts
    // as unset.
    if (const char* seed = std::getenv("LEDGER_SIM_SEED"); seed != nullptr && *seed != '\0') {
        options.seeds = {static_cast<uint32_t>(std::strtoul(seed, nullptr, 10))};
    }
    if (const char* trace = std::getenv("LEDGER_SIM_TRACE"); trace != nullptr && *trace != '\0') {
        options.trace = trace;
    }
    // Applied after all arguments, so --ci overrides --ops and --steps wherever it stands. Its
    // seeds are added to those already chosen.
    if (ci) {
        options.ops.clear();
        options.steps = kCiSteps;
        options.shrink = false;
        for (uint32_t seed = 1; seed <= kCiSeeds; ++seed) {
            options.seeds.push_back(seed);
        }
    }

    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array.
    char pattern[] = "/tmp/ledger-sim-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        std::perror("ledger_sim: mkdtemp");
        return 1;
    }
    const std::string folder = made;
    // The game's log lines go to a file: the simulation's own report is what stderr shows.
    const std::string logFile = folder + "/game.log";
    if (!options.verbose) {
        // Descriptor 1 itself is redirected, which also catches output that bypasses stdio. If the
        // file cannot be opened, output stays where it was.
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            dup2(log, 1);
            close(log);
        }
    }
    hostkit::Bundle::setResourceRoot(ENGINE_BUNDLE_RESOURCES);
    // Has to come before the first run: SQLite picks the VFS when a database is opened, so the
    // faults could not reach a store opened earlier.
    ledgersim::StoreFaults::install();
    int status = 0;
    {
        // The enclosing block ends the server's life before the folder it was given is removed
        // below.
        SimServer server(folder);
        if (!server.running()) {
            std::fprintf(stderr, "ledger_sim: the test game server did not start\n");
            return 1;
        }
        Runner runner(server, folder);
        long long clean = 0;
        int failures = 0;
        // A clean run adds its steps to the total. A failed one sets the exit status but does not
        // stop the runs that follow.
        const auto attempt = [&](const Trace& trace) {
            std::string failure;
            int steps = 0;
            if (runner.run(trace, failure, &steps)) {
                clean += steps;
                return;
            }
            ++failures;
            status = 1;
            if (!options.shrink) {
                report(options, trace, failure, nullptr, "");
                return;
            }
            // Starts as the first failure, so it still holds when no shorter trace fails.
            std::string shrunkFailure = failure;
            const Trace shrunk = runner.shrink(trace, shrunkFailure);
            report(options, trace, failure, &shrunk, shrunkFailure);
        };
        std::vector<std::string> files;
        if (!options.trace.empty()) {
            files.push_back(options.trace);
        }
        if (!options.traces.empty()) {
            std::error_code error;
            std::vector<std::string> found;
            // With the error_code argument a missing folder is reported through error instead of
            // an exception.
            for (const auto& entry : std::filesystem::directory_iterator(options.traces, error)) {
                if (entry.is_regular_file() && entry.path().extension() == ".txt") {
                    found.push_back(entry.path().string());
                }
            }
            if (error || found.empty()) {
                std::fprintf(stderr, "ledger_sim: %s holds no traces\n", options.traces.c_str());
                return 2;
            }
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        }
        for (const std::string& file : files) {
            std::ifstream in(file);
            std::stringstream text;
            text << in.rdbuf();
            Trace trace;
            if (!in || !Trace::parse(text.str(), trace) || trace.steps.empty()) {
                std::fprintf(stderr, "ledger_sim: %s holds no trace\n", file.c_str());
                return 2;
            }
            std::fprintf(stderr, "ledger_sim: trace %s\n", file.c_str());
            // Plays are checked at settle points, so without a final one the last steps would go
            // unchecked.
            if (trace.steps.back().op != "settle") {
                trace.steps.push_back({"settle", 0, 0, 0});
            }
            // attempt reads options.shrink on each call, so the setting has to be put back before
            // the seeds run.
            const bool shrink = options.shrink;
            options.shrink = false; // a kept trace is short already
            attempt(trace);
            options.shrink = shrink;
        }
        for (uint32_t seed : options.seeds) {
            // The steps drawn depend on seed, count and ops together, so replaying a seed needs
            // the same --steps and --ops.
            attempt(Trace::generate(seed, options.steps, options.ops));
        }
        if (options.seconds > 0.0) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.seconds);
            std::random_device entropy;
            // The clock is read between runs only, so a run or shrink under way at the deadline
            // still finishes.
            while (std::chrono::steady_clock::now() < end) {
                attempt(Trace::generate(entropy(), options.steps, options.ops));
            }
        }
        std::fprintf(stderr, "ledger_sim: %lld steps ran clean, %d runs failed\n", clean, failures);
    }
    // After a failure the folder stays for its log, and with --verbose it stays in either case.
    if (status == 0 && !options.verbose) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    } else if (!options.verbose) {
        std::fprintf(stderr, "ledger_sim: the game's log is in %s\n", logFile.c_str());
    }
    return status;
}
