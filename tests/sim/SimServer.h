#pragma once

#include <map>
#include <memory>
#include <string>

#include "tests/sim/SimHttp.h"
#include "tests/support/ScriptServer.h"

namespace ledgersim {

// The real test game server (tools/gameserver) on a free loopback port, with its state in
// a database file of its own and a clock the simulation moves. One per process: a run
// keeps apart from the runs before it by its accounts' names.
class SimServer {
public:
    explicit SimServer(const std::string& folder);

    bool running() const { return _process && _process->port() > 0; }
    std::string url(const std::string& path) const;
    // POST (body) or GET (null) of a path; false when no answer came.
    bool request(const std::string& path, const std::string* body, std::string& out);
    // Moves the server's clock forward.
    void advance(int seconds);
    // Every uploaded member the server holds for the player: "group.member" to value
    // (integers only).
    std::map<std::string, long long> values(int userId) const;

private:
    std::string _db;
    std::unique_ptr<testsupport::ScriptServer> _process;
    SimHttp _http;
};

} // namespace ledgersim
