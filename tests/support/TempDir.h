#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testfiles {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "files-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempDir()
    {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // The full path of a file in the folder, its own folders made.
    std::string fileInNewFolders(const std::string& name) const
    {
        const std::string full = file(name);
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path(), error);
        return full;
    }

    // Writes the bytes to a file in the folder (subfolders made) and returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string full = fileInNewFolders(name);
        std::FILE* out = std::fopen(full.c_str(), "wb");
        if (out != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        return full;
    }

private:
    std::string path_;
};

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : name_(name)
    {
        const char* old = std::getenv(name);
        hadOld_ = old != nullptr;
        old_ = hadOld_ ? old : "";
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (hadOld_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool hadOld_ = false;
};

// Changes the working folder for the life of the object.
class ScopedWorkingDir {
public:
    explicit ScopedWorkingDir(const std::string& path)
    {
        std::error_code error;
        old_ = std::filesystem::current_path(error);
        std::filesystem::current_path(path, error);
    }
    ~ScopedWorkingDir()
    {
        std::error_code error;
        std::filesystem::current_path(old_, error);
    }
    ScopedWorkingDir(const ScopedWorkingDir&) = delete;
    ScopedWorkingDir& operator=(const ScopedWorkingDir&) = delete;

private:
    std::filesystem::path old_;
};

} // namespace testfiles
