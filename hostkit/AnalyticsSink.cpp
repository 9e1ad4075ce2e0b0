/*
 * Appends analytics events to a local log, one JSON object per line. append builds the whole line
 * first, so a bad text leaves the file untouched, then under one lock moves a full log aside,
 * opens the file and writes. The file is opened anew for each event, so the first one after a move
 * creates a fresh log.
 */
#include "hostkit/AnalyticsSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "hostkit/FileDescriptor.h"
#include "hostkit/Folders.h"
#include "hostkit/HostLog.h"

namespace hostkit {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
    rapidjson::kWriteValidateEncodingFlag>;

// False when the text is not UTF-8, which the writer's validation flag checks. Line breaks inside
// a text are escaped, so an event stays on one line.
bool writeText(Writer& writer, const std::string& text)
{
    return writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// The event as one line, newline included; "" when a text is not UTF-8.
std::string line(const std::string& service, const std::string& event, const AnalyticsSink::Fields& fields)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("time");
    writer.Int64(static_cast<int64_t>(std::time(nullptr)));
    bool ok = writer.Key("service") && writeText(writer, service) && writer.Key("event") && writeText(writer, event);
    for (const auto& field : fields) {
        // After the first failure nothing more is written, and the partial object is dropped
        // below.
        ok = ok && writeText(writer, field.first) && writeText(writer, field.second);
    }
    if (!ok) {
        return std::string();
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

int openLog(const std::string& file)
{
    // Each write lands at the file's current end; a symbolic link in the log's place makes the
    // open fail.
    return open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Moves a log that the next line would take past the limit aside, replacing the older one.
// A log that cannot be moved is appended to as it is: an event is worth more than the bound.
void rotateIfFull(const std::string& file, std::size_t adding)
{
    struct stat info {};
    // With a limit of 1000, a log of 900 takes a line of 100 and is moved for one of 101. An empty
    // log is not moved, so an overlong line still gets written.
    if (lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0
        || static_cast<long long>(info.st_size) + static_cast<long long>(adding) <= AnalyticsSink::kMaxBytes) {
        return;
    }
    const std::string old = file + AnalyticsSink::kOldSuffix;
    if (rename(file.c_str(), old.c_str()) != 0) {
        hostkit::log("hostkit: cannot move %s aside: %s", file.c_str(), std::strerror(errno));
    }
}

} // namespace

std::string AnalyticsSink::path()
{
    return Folders::documentsPath() + kFileName;
}

bool AnalyticsSink::append(const std::string& service, const std::string& event, const Fields& fields)
{
    const std::string text = line(service, event, fields);
    if (text.empty()) {
        hostkit::log("hostkit: analytics event of %s dropped: a text is not UTF-8", service.c_str());
        return false;
    }
    static std::mutex rotation;
    // Held through the size check, the move and the write, so that no other thread moves the log
    // in between.
    const std::lock_guard<std::mutex> lock(rotation);
    const std::string file = path();
    rotateIfFull(file, text.size());
    const hostkit::FileDescriptor fd(openLog(file));
    if (fd.get() < 0 || !hostkit::FileDescriptor::writeAll(fd.get(), text.data(), text.size())) {
        hostkit::log("hostkit: cannot append to %s: %s", file.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace hostkit
