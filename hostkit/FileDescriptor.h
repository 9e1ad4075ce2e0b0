#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace hostkit {

// An open file descriptor, closed when it goes; -1 holds nothing.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : _fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (_fd >= 0) {
            close(_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return _fd; }

    // Writes every byte, going on after interruptions and short writes; false on an
    // error (errno tells which).
    static bool writeAll(int fd, const void* bytes, size_t size)
    {
        const char* next = static_cast<const char*>(bytes);
        while (size > 0) {
            const ssize_t written = write(fd, next, size);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return false;
            }
            next += written;
            size -= static_cast<size_t>(written);
        }
        return true;
    }

private:
    int _fd;
};

} // namespace hostkit
