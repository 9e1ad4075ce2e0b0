/*
 * Runs the game server script as a child process on its own SQLite file and talks to it in two
 * ways. Requests and clock moves go over HTTP, while values reads the database file directly, so
 * looking at a player's state sends the server no request.
 */
#include "tests/sim/SimServer.h"

#include <sqlite3.h>

#include "game/net/FormBody.h"

namespace ledgersim {

SimServer::SimServer(const std::string& folder)
    : _db(folder + "/server.sqlite")
{
    _process = std::make_unique<testsupport::ScriptServer>(std::vector<std::string>{
        TEST_FIXTURES_DIR "/../../tools/gameserver/gameserver.py", "--port", "0", "--db", _db, "--test-clock",
        "--seed", "7"});
}

std::string SimServer::url(const std::string& path) const
{
    return _process->url("/zrelease/" + path);
}

bool SimServer::request(const std::string& path, const std::string* body, std::string& out)
{
    return _http.request(url(path), body, out);
}

void SimServer::advance(int seconds)
{
    const std::string body = FormBody().add("advance", seconds).str();
    std::string out;
    request("test/clock.lua", &body, out);
}

// Opens the file anew for each call. An empty map means either no integer rows for the user or a
// database that could not be opened.
std::map<std::string, long long> SimServer::values(int userId) const
{
    std::map<std::string, long long> held;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(_db.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must still be closed.
        sqlite3_close(db);
        return held;
    }
    // The server process may hold a lock on the file, so a read waits up to five seconds for it.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT grp, member, value FROM player_values WHERE user_id = ?1", -1, &rows, nullptr);
    sqlite3_bind_int(rows, 1, userId);
    while (rows != nullptr && sqlite3_step(rows) == SQLITE_ROW) {
        if (sqlite3_column_type(rows, 2) != SQLITE_INTEGER) {
            continue;
        }
        const std::string key = std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))) + "."
            + reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
        held[key] = sqlite3_column_int64(rows, 2);
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return held;
}

} // namespace ledgersim
