#include "engine/director/ConsoleUploadCommand.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/Base64.h"
#include "engine/core/Log.h"
#include "engine/director/Console.h"
#include "hostkit/FileDescriptor.h"

namespace engine {

namespace {

// The replies are sent with their zero bytes, as the clients expect.
constexpr char kInvalidName[] = "upload: invalid file name!\n";
constexpr char kCannotCreate[] = "can't create file!\n";
constexpr char kInvalidData[] = "upload: invalid data!\n";
constexpr char kCannotWrite[] = "upload: can't write file!\n";
// Characters that could make the name a path or trouble a shell; the zero byte would cut
// the name short.
constexpr char kRefusedCharacters[] = ":/\\?%*<>\"|\r\n\t";
constexpr int kGroupLength = 4;

struct FreeBlock {
    void operator()(unsigned char* block) const { std::free(block); }
};

bool isRefusedCharacter(char byte)
{
    return byte == '\0' || std::strchr(kRefusedCharacters, byte) != nullptr;
}

// Reads up to a space (consumed), the end of the stream or the length limit. False at
// the first byte that cannot be part of a plain file name.
bool readFileName(int socket, std::string& name)
{
    for (int tries = 0; tries < ConsoleUploadCommand::kMaxNameLength; ++tries) {
        char byte = 0;
        const ssize_t received = recv(socket, &byte, 1, 0);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        if (received <= 0 || byte == ' ') {
            break;
        }
        if (isRefusedCharacter(byte) || (name.empty() && byte == '.')) {
            return false;
        }
        name += byte;
    }
    return !name.empty();
}

// The uploads folder, made when missing; never followed through a symbolic link.
int openUploadFolder(const std::string& writablePath)
{
    const std::string folder = writablePath + ConsoleUploadCommand::kUploadFolder;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        log("Console: upload folder %s cannot be made: %s", folder.c_str(), std::strerror(errno));
        return -1;
    }
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        log("Console: upload folder %s cannot be opened: %s", folder.c_str(), std::strerror(errno));
    }
    return fd;
}

enum class DataResult { WRITTEN, INVALID, WRITE_FAILED };

// Decodes 4-character groups until the line ends; an unfinished last group is dropped.
// After a fault the rest of the line is still read, so the stream stays in step.
DataResult writeGroups(int socket, int fd, const std::string& name)
{
    DataResult result = DataResult::WRITTEN;
    for (;;) {
        char group[kGroupLength] = {'=', '=', '=', '='};
        bool more = false;
        const int count = Console::readLine(socket, group, kGroupLength, more);
        if (!more) {
            if (count > 0) {
                log("Console: upload %s: the last %d characters make no group and are dropped", name.c_str(), count);
            }
            return result;
        }
        if (result != DataResult::WRITTEN) {
            continue;
        }
        unsigned char* decoded = nullptr;
        const uint32_t size = base64Decode(group, kGroupLength, &decoded);
        const std::unique_ptr<unsigned char, FreeBlock> block(decoded);
        if (size == 0) {
            log("Console: upload %s: '%.4s' is not base64", name.c_str(), group);
            result = DataResult::INVALID;
        } else if (!hostkit::FileDescriptor::writeAll(fd, decoded, size)) {
            log("Console: upload %s cannot be written: %s", name.c_str(), std::strerror(errno));
            result = DataResult::WRITE_FAILED;
        }
    }
}

} // namespace

void ConsoleUploadCommand::addTo(Console& console)
{
    console.addCommand({"upload", "upload file. Args: [filename base64_encoded_data]",
        [&console](int socket, const std::string&) { commandUpload(console, socket); }});
}

void ConsoleUploadCommand::commandUpload(const Console& console, int socket)
{
    std::string name;
    if (!readFileName(socket, name)) {
        log("Console: upload refused: the name '%s' is empty, starts with a dot or holds a refused character",
            name.c_str());
        Console::sendBytes(socket, kInvalidName, sizeof(kInvalidName));
        return;
    }
    const hostkit::FileDescriptor folder(openUploadFolder(console.getWritablePath()));
    const hostkit::FileDescriptor file(folder.get() < 0
            ? -1
            : openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        log("Console: upload %s cannot be created in %s%s: %s", name.c_str(), console.getWritablePath().c_str(),
            kUploadFolder, std::strerror(errno));
        Console::sendBytes(socket, kCannotCreate, sizeof(kCannotCreate));
        return;
    }
    const DataResult result = writeGroups(socket, file.get(), name);
    if (result == DataResult::WRITTEN) {
        return;
    }
    // A file with a hole in it is worse than none.
    unlinkat(folder.get(), name.c_str(), 0);
    if (result == DataResult::INVALID) {
        Console::sendBytes(socket, kInvalidData, sizeof(kInvalidData));
    } else {
        Console::sendBytes(socket, kCannotWrite, sizeof(kCannotWrite));
    }
}

} // namespace engine
