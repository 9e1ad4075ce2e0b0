#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"
#include "hostkit/Folders.h"
#include "hostkit/KeyValueDefaults.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace settingstest {

// Every test gets its own data and caches folders and a fresh store.
class FreshFolders {
public:
    FreshFolders()
        : _cacheEnv("SAVLEN_CACHE_DIR", nullptr)
        , _dataEnv("SAVLEN_DATA_DIR", nullptr)
    {
        hostkit::Folders::setDataDir(_dir.path());
        restart();
    }
    ~FreshFolders()
    {
        engine::UserDefault::destroyInstance();
        hostkit::KeyValueDefaults::resetStandardDefaults();
        hostkit::Folders::setDataDir("");
    }

    // Drops every in-memory state, as a new process would start.
    static void restart()
    {
        engine::UserDefault::destroyInstance();
        hostkit::KeyValueDefaults::resetStandardDefaults();
    }

    std::string databasePath() const
    {
        return hostkit::Folders::documentsPath() + hostkit::KeyValueDefaults::kFileName;
    }
    std::string legacyPath() const { return hostkit::Folders::cachesPath() + "UserDefault.xml"; }
    const testfiles::TempDir& dir() const { return _dir; }

private:
    testfiles::TempDir _dir;
    testfiles::ScopedEnv _cacheEnv;
    testfiles::ScopedEnv _dataEnv;
};

inline bool fileExists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

using testsupport::LogCapture;

// A returning player's store as play leaves it: 168 keys, level 61 open, 98,765 coins, a
// name, 150 levels' stars written in the order play reached them (so records side by
// side in a page lie far apart in key order), props. Returns each value as
// "kind:value" by key.
inline std::map<std::string, std::string> storeReturningPlayer(hostkit::KeyValueDefaults& store)
{
    std::map<std::string, std::string> values;
    const auto integer = [&](const std::string& key, int32_t value) {
        store.setInteger(key, value);
        values[key] = "1:" + std::to_string(value);
    };
    integer("jinbi", 98765);
    integer("guanka_th", 61);
    integer("userID", 4711);
    integer("uuid", 90210);
    integer("zuanshi", 120);
    integer("tili", 25);
    store.setString("user_name", "张三");
    values["user_name"] = "2:张三";
    store.setString("Version", "1.0.3");
    values["Version"] = "2:1.0.3";
    store.setBool("music", true);
    values["music"] = "0:1";
    store.setBool("sound", false);
    values["sound"] = "0:0";
    const int levels = 150;
    for (int i = 0; i < levels; ++i) {
        const int level = i * 73 % levels + 1;
        integer("guanka_" + std::to_string(level), level < 61 ? level % 3 + 1 : 0);
    }
    for (int prop = 1; prop <= 8; ++prop) {
        integer("daoju" + std::to_string(prop) + "_num", prop);
    }
    return values;
}

inline void appendVarint(std::string& bytes, uint64_t value)
{
    char groups[10];
    int count = 0;
    do {
        groups[count++] = static_cast<char>(value & 0x7f);
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        bytes += static_cast<char>(groups[--count] | 0x80);
    }
    bytes += groups[0];
}

inline void putBigEndian(std::string& bytes, size_t at, uint32_t value, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * (count - 1 - i))) & 0xff);
    }
}

// A sound store (base, of 4096-byte pages) grown to size bytes with pages whose cell
// pointers all name one record of as many bytes as the file, that runs on over an
// overflow page linked to itself: a reader that follows each cell's chain on its own
// works and holds memory as cells times file.
inline std::string selfLinkedStore(std::string base, size_t size)
{
    const size_t page = 4096;
    const uint32_t pages = static_cast<uint32_t>(size / page);
    const uint32_t overflow = pages;
    const size_t most = (page - 12) * 64 / 255 - 23;
    const size_t least = (page - 12) * 32 / 255 - 23;
    const uint64_t payload = size;
    size_t local = least + (payload - least) % (page - 4);
    local = local <= most ? local : least;
    // A text key "k", the kind of a string, and the text filling the rest.
    std::string cell;
    appendVarint(cell, payload);
    const size_t payloadAt = cell.size();
    // The header: its size, the key's type, the kind's (one byte), the text's (three
    // bytes for texts of 8 KiB to 1 MiB).
    const size_t header = 6;
    std::string type;
    appendVarint(type, 13 + 2 * (payload - header - 1 - 1));
    cell += static_cast<char>(header);
    cell += static_cast<char>(15);
    cell += static_cast<char>(1);
    cell += type;
    cell += 'k';
    cell += static_cast<char>(2);
    cell.resize(payloadAt + local, 'x');
    cell += std::string(4, '\0');
    putBigEndian(cell, cell.size() - 4, overflow, 4);
    const size_t cellAt = page - cell.size();
    const size_t pointers = (cellAt - 8) / 2;
    std::string leaf(page, '\0');
    leaf[0] = 0x0a;
    putBigEndian(leaf, 3, static_cast<uint32_t>(pointers), 2);
    putBigEndian(leaf, 5, static_cast<uint32_t>(cellAt), 2);
    for (size_t i = 0; i < pointers; ++i) {
        putBigEndian(leaf, 8 + 2 * i, static_cast<uint32_t>(cellAt), 2);
    }
    leaf.replace(cellAt, cell.size(), cell);
    while (base.size() + page < static_cast<size_t>(pages) * page) {
        base += leaf;
    }
    std::string link(page, '\0');
    putBigEndian(link, 0, overflow, 4);
    base += link;
    putBigEndian(base, 28, pages, 4);
    return base;
}

} // namespace settingstest
