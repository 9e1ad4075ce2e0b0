#pragma once

#include <string>

#include "hostkit/KeyValueDefaults.h"

namespace hostkit {

// The files of the settings store: the database and its journals, and the names beside
// it where a damaged database waits while it is read, is kept with its date, or a fresh
// one is made before it takes the database's name.
class SettingsFiles {
public:
    using Unsaved = KeyValueDefaults::Unsaved;

    SettingsFiles() = delete;

    static bool exists(const std::string& path);
    // The file is there (not a link), regular and of zero bytes.
    static bool isEmptyFile(const std::string& path);
    // A journal beside the database that holds commits not yet in the file.
    static bool hasCommits(const std::string& path);
    static std::string folderOf(const std::string& path);
    // The path with its folder resolved (realpath), so that SQLite, which follows no link
    // anywhere in a path it opens, reaches a data folder behind a linked folder or parent;
    // the file name itself stays as given, so a link there is still refused. As given
    // when the folder cannot be resolved (logged).
    static std::string resolvedPath(const std::string& path);

    // Creates the database file with owner-only access, or narrows an existing one and
    // the journal files beside it. SQLite gives journals it creates the database's mode,
    // but one left behind by an earlier run keeps its own, and holds values.
    // Unsaved::None when the file can be written, else why not (logged).
    static Unsaved prepare(const std::string& path);
    // Why SQLite could not open or write a database that the process could open itself:
    // it also writes a journal and a lock file beside it.
    static Unsaved unsavedAfterSqliteFailure(const std::string& path);
    static const char* unsavedText(Unsaved unsaved);

    // A free name beside path with today's date and time; empty when none is free.
    static std::string asideName(const std::string& path);
    // Renames the database and its journal; the lock file, rebuilt from them, goes.
    // False (errno set) when the database itself cannot be renamed.
    static bool moveDatabase(const std::string& from, const std::string& to);
    // Removes the database and every journal beside it.
    static void removeDatabase(const std::string& path);
    // Gives from the name to, unless a file already has it (EEXIST), and makes the new
    // name durable.
    static bool renameNoReplace(const std::string& from, const std::string& to);
};

} // namespace hostkit
