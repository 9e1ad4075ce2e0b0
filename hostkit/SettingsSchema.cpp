#include "hostkit/SettingsSchema.h"

#include <sqlite3.h>

#include <memory>

#include "hostkit/HostLog.h"
#include "hostkit/SqliteHandles.h"

namespace hostkit {

namespace {


std::string textColumn(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// The table's text as SQLite keeps it in the schema (it normalises what it was given),
// read from a database that holds nothing else.
const std::string& ownTableText()
{
    static const std::string text = [] {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
        const OpenDatabase db(raw, &sqlite3_close);
        std::string made;
        if (raw != nullptr && sqlite3_exec(raw, SettingsSchema::createStatement(), nullptr, nullptr, nullptr) == SQLITE_OK) {
            const OwnStatement read = prepared(raw, "SELECT sql FROM sqlite_schema WHERE name = 'defaults'");
            if (read && sqlite3_step(read.get()) == SQLITE_ROW) {
                made = textColumn(read.get(), 0);
            }
        }
        return made;
    }();
    return text;
}

// Whether "defaults" is a plain table whose key, kind and value columns are stored ones.
bool readsAsRows(sqlite3* db)
{
    const OwnStatement object = prepared(db, "SELECT type, sql FROM sqlite_schema WHERE name = 'defaults'");
    if (!object || sqlite3_step(object.get()) != SQLITE_ROW || textColumn(object.get(), 0) != "table"
        || textColumn(object.get(), 1).rfind("CREATE TABLE", 0) != 0) {
        return false;
    }
    const OwnStatement columns = prepared(db, "SELECT name, hidden FROM pragma_table_xinfo('defaults')");
    if (!columns) {
        return false;
    }
    int found = 0;
    while (sqlite3_step(columns.get()) == SQLITE_ROW) {
        const std::string name = textColumn(columns.get(), 0);
        if ((name == "key" || name == "kind" || name == "value") && sqlite3_column_int(columns.get(), 1) == 0) {
            ++found;
        }
    }
    return found == 3;
}

} // namespace

const char* SettingsSchema::createStatement()
{
    return "CREATE TABLE IF NOT EXISTS defaults ("
           " key TEXT PRIMARY KEY NOT NULL,"
           " kind INTEGER NOT NULL,"
           " value) WITHOUT ROWID;";
}

SettingsSchema::Fit SettingsSchema::check(sqlite3* db, const std::string& path)
{
    // A schema that cannot be read at all is damage, which the store's check finds and
    // says; only a schema read whole is judged here.
    const OwnStatement objects = prepared(db, "SELECT type, name, sql FROM sqlite_schema");
    if (!objects) {
        return Fit::Own;
    }
    constexpr int kNamed = 4;
    bool ownTable = false;
    std::string foreign;
    int foreignCount = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(objects.get())) == SQLITE_ROW) {
        const std::string type = textColumn(objects.get(), 0);
        const std::string name = textColumn(objects.get(), 1);
        if (type == "table" && name == "defaults" && textColumn(objects.get(), 2) == ownTableText()) {
            ownTable = true;
        } else if (++foreignCount <= kNamed) {
            foreign += (foreign.empty() ? "" : ", ") + type + " \"" + name + "\"";
        }
    }
    if (step != SQLITE_DONE || foreign.empty()) {
        return Fit::Own;
    }
    // A plain table of the store's columns is read whole through SQLite; a view or a
    // table of other columns is not the store's data.
    const bool readable = ownTable || readsAsRows(db);
    hostkit::log("hostkit: the settings database %s holds what the store never makes (%s%s%s); %s", path.c_str(),
        foreign.c_str(), foreignCount > kNamed ? " and more" : "", ownTable ? " beside its table" : "",
        readable ? "its rows can be read" : "none of its rows is read");
    return readable ? Fit::Foreign : Fit::Unreadable;
}

} // namespace hostkit
