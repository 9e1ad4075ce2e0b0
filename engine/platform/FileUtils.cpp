/*
 * Resolves resource names to full paths and reads the files behind them, from disk or from a zip
 * archive, undoing the scramble on the way out. A relative name is first renamed through the
 * lookup dictionary, then tried in the search paths in order, and within a path in the resolution
 * folders; the first hit is cached. Whole-file reads run through readablePath, readRegularFile and
 * unscrambleData, passing a malloc block along whose ownership moves with it. The path cache and
 * the set of missing names depend on the search configuration, so replacing the paths, resolutions
 * or dictionary clears both.
 */
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/InflateUtils.h"
#include "engine/core/Log.h"
#include "engine/platform/ResourceScramble.h"
#include "engine/platform/ios/FileUtilsApple.h"
#include "hostkit/FileDescriptor.h"

namespace engine {

// Null until the first getInstance() and again after destroyInstance(); the next call then builds
// a new instance with empty caches.
FileUtils* FileUtils::s_sharedFileUtils = nullptr;
bool FileUtils::s_popupNotify = true;

namespace {

// Entry names this long or longer are never found in an archive.
constexpr size_t kMaxZipEntryName = 256;

// Deleter for unique_ptr over malloc blocks: such memory must go back through free, not delete.
struct MallocFree {
    void operator()(unsigned char* block) const { std::free(block); }
};

// Compares whole segments between slashes: ".." and "a/../b" are caught, while "a..b/c" passes.
bool hasParentSegment(const std::string& name)
{
    size_t start = 0;
    // A start equal to size() is still a legal position: "a/" ends with an empty segment at 2,
    // after which start becomes 3 and the loop stops.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Empty stays empty: as a resolution entry it means no subfolder, and a lone "/" would point at
// the root of the file system.
std::string withTrailingSlash(const std::string& path)
{
    return (path.empty() || path.back() == '/') ? path : path + "/";
}

// Holds the archive handle for one scope, so each early return in getFileDataFromZip still closes
// it.
class ZipArchive {
public:
    explicit ZipArchive(const std::string& path)
        : _zip(unzOpen(path.c_str()))
    {
    }
    ~ZipArchive()
    {
        if (_zip != nullptr) {
            unzClose(_zip);
        }
    }
    // A copy would make two owners close the same handle.
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    unzFile get() const { return _zip; }

private:
    unzFile _zip;
};

// Reads a whole regular file into a malloc block; text reads get a zero byte after the
// data. False when it cannot be opened or read, or holds nothing.
bool readRegularFile(const std::string& path, bool addZero, unsigned char*& bytes, ssize_t& count)
{
    // The outputs are set before anything can fail, so a false return leaves null and 0 behind.
    bytes = nullptr;
    count = 0;
    const hostkit::FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    // fstat asks the open descriptor, not the path, so type and size belong to the very file that
    // is read, even if the path is replaced meanwhile.
    if (file.get() < 0 || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        return false;
    }
    const size_t size = static_cast<size_t>(info.st_size);
    // A text read of a 10-byte file gets 11 bytes; the extra one is not part of the reported
    // count.
    auto* block = static_cast<unsigned char*>(std::malloc(size + (addZero ? 1 : 0)));
    if (block == nullptr) {
        log("FileUtils: no memory to read %s (%zu bytes)", path.c_str(), size);
        return false;
    }
    size_t done = 0;
    // read may deliver less than asked for, so it is repeated from where it stopped. An
    // interrupted call is tried again; end of file or another error ends the loop, and the bytes
    // read so far are kept.
    while (done < size) {
        const ssize_t got = read(file.get(), block + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    if (addZero) {
        // In bounds even for a full read: done is at most size, and the block has size + 1 bytes
        // here.
        block[done] = 0;
    }
    if (done == 0) {
        std::free(block);
        return false;
    }
    bytes = block;
    // The count is what was really read, which is below the size from fstat when the file shrank
    // in between.
    count = static_cast<ssize_t>(done);
    return true;
}

} // namespace

// Creates the instance on first use. When init() fails the object is deleted and null is returned,
// so callers can meet null, and the next call tries again.
FileUtils* FileUtils::getInstance()
{
    if (s_sharedFileUtils == nullptr) {
        s_sharedFileUtils = new FileUtilsApple();
        if (!s_sharedFileUtils->init()) {
            delete s_sharedFileUtils;
            s_sharedFileUtils = nullptr;
        }
    }
    return s_sharedFileUtils;
}

void FileUtils::destroyInstance()
{
    delete s_sharedFileUtils;
    // Without the reset, getInstance() would hand out the deleted object.
    s_sharedFileUtils = nullptr;
}

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() = default;

// Starts with one search path, the default root, and one empty resolution, so names are looked up
// directly under the root. The root is copied: changing _defaultResRootPath later reaches the
// array only through setSearchPaths.
bool FileUtils::init()
{
    _searchPathArray.assign(1, _defaultResRootPath);
    _searchResolutionsOrderArray.assign(1, std::string());
    return true;
}

// Forgets hits and misses alike, so the next lookup of a relative name goes to the disk again, as
// it must after files were added or removed.
void FileUtils::purgeCachedEntries()
{
    _fullPathCache.clear();
    _missingNames.clear();
}

std::string FileUtils::getStringFromFile(const std::string& filename)
{
    // The temporary buffer lives until the end of this statement, so the string has copied the
    // bytes before the view into them dies.
    return std::string(textOf(readWholeFile(filename, true)));
}

// The view is valid only as long as the buffer. The search for the zero is bounded by the size, so
// data without one is fine: the five bytes "ab", 0, "cd" give a length of 2, and "abcd" gives 4.
std::string_view FileUtils::textOf(const ByteBuffer& data)
{
    if (data.isNull()) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const char*>(data.getBytes());
    const size_t size = static_cast<size_t>(data.getSize());
    const void* zero = std::memchr(bytes, 0, size);
    return {bytes, zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : size};
}

std::string FileUtils::getStringFromFileHead(const std::string& filename, size_t maxBytes)
{
    const std::string path = filename.empty() ? std::string() : readablePath(filename);
    if (path.empty() || maxBytes == 0) {
        return std::string();
    }
    const hostkit::FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::string();
    }
    // Reserves no more than the file holds: with maxBytes 100 and a 40-byte file the string gets
    // 40 bytes. The inner max keeps a negative size from turning into a huge unsigned one.
    std::string head(std::min(maxBytes, static_cast<size_t>(std::max<off_t>(info.st_size, 0))), '\0');
    size_t done = 0;
    while (done < head.size()) {
        const ssize_t got = read(file.get(), &head[done], head.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    // Cuts off the filler zeros that a short read left at the end.
    head.resize(done);
    if (ResourceScramble::hasHeader(reinterpret_cast<const unsigned char*>(head.data()), head.size())) {
        return std::string();
    }
    // c_str() ends with a zero of its own, so strlen stops at the first zero in the text or else
    // at its end.
    head.resize(std::min(head.size(), std::strlen(head.c_str())));
    return head;
}

ByteBuffer FileUtils::getDataFromFile(const std::string& filename)
{
    return readWholeFile(filename, false);
}

ByteBuffer FileUtils::readWholeFile(const std::string& filename, bool text)
{
    if (filename.empty()) {
        return ByteBuffer::Null;
    }
    ByteBuffer result;
    const std::string path = readablePath(filename);
    unsigned char* bytes = nullptr;
    ssize_t size = 0;
    if (path.empty() || !readRegularFile(path, text, bytes, size)) {
        return result;
    }
    // unscrambleData takes the block over even when it fails, so the old pointer must be replaced
    // by its result; null then leaves the buffer empty.
    bytes = unscrambleData(bytes, &size);
    if (bytes != nullptr) {
        result.adopt(bytes, size);
    }
    return result;
}

// fullPathForFilename returns the name itself when the search fails, so being absolute is what
// tells a hit from a miss. This holds while the search paths are absolute.
std::string FileUtils::readablePath(const std::string& filename)
{
    const std::string path = fullPathForFilename(filename);
    // A name that resolved to nothing stays relative: never look for it in the working
    // directory.
    return isAbsolutePath(path) ? path : std::string();
}

unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, ssize_t* size)
{
    ssize_t ignored = 0;
    // Without a size pointer the count goes to a local, so the code below can write it
    // unconditionally.
    ssize_t& count = size != nullptr ? *size : ignored;
    count = 0;
    // The mode is only checked, not passed on: the file is opened read-only, and "rt" gives the
    // same bytes as "rb". "r+" starts with 'r' but is refused for its '+'.
    if (mode == nullptr || mode[0] != 'r' || std::strchr(mode, '+') != nullptr) {
        log("FileUtils: refused to read %s with mode '%s': only read modes are allowed", filename.c_str(),
            mode != nullptr ? mode : "(null)");
        return nullptr;
    }
    const std::string path = filename.empty() ? std::string() : readablePath(filename);
    unsigned char* bytes = nullptr;
    if (path.empty() || !readRegularFile(path, false, bytes, count)) {
        return nullptr;
    }
    return unscrambleData(bytes, &count);
}

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename, ssize_t* size)
{
    ssize_t ignored = 0;
    ssize_t& count = size != nullptr ? *size : ignored;
    count = 0;
    // Refused before the archive is opened; the longest name looked up has 255 bytes.
    if (zipFilePath.empty() || filename.empty() || filename.size() >= kMaxZipEntryName) {
        return nullptr;
    }
    // The archive is itself a resource, found through the search paths like other files.
    const std::string archivePath = readablePath(zipFilePath);
    if (archivePath.empty()) {
        return nullptr;
    }
    const ZipArchive zip(archivePath);
    unz_file_info info{};
    char name[kMaxZipEntryName + 4];
    // The 1 asks for a case-sensitive match. Locating an entry makes it the current one, which the
    // info, open, read and close calls below work on, so this order is fixed.
    if (zip.get() == nullptr || unzLocateFile(zip.get(), filename.c_str(), 1) != UNZ_OK
        || unzGetCurrentFileInfo(zip.get(), &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) {
        return nullptr;
    }
    // The declared size sets the one block the entry is inflated into, within inflate's
    // cap; the entry must then fill it exactly, with a matching CRC.
    const uLong declared = info.uncompressed_size;
    if (declared > static_cast<uLong>(InflateUtils::kMaxOutputSize)) {
        log("FileUtils: entry %s of zip archive %s is too large (%lu bytes, at most %lld)", filename.c_str(),
            archivePath.c_str(), declared, static_cast<long long>(InflateUtils::kMaxOutputSize));
        return nullptr;
    }
    // An empty entry gives null like a failure. It is tested first, so no entry has been opened
    // that would need closing.
    if (declared == 0 || unzOpenCurrentFile(zip.get()) != UNZ_OK) {
        return nullptr;
    }
    std::unique_ptr<unsigned char, MallocFree> bytes(static_cast<unsigned char*>(std::malloc(declared)));
    if (!bytes) {
        log("FileUtils: no memory to read entry %s of zip archive %s (%lu bytes)", filename.c_str(),
            archivePath.c_str(), declared);
        unzCloseCurrentFile(zip.get());
        return nullptr;
    }
    uLong done = 0;
    int got = 0;
    // Each call returns the bytes delivered, 0 at the end or a negative error. An entry of 100
    // bytes may come as 64 and then 36; the loop stops at 100 without having seen the end.
    while (done < declared
        && (got = unzReadCurrentFile(zip.get(), bytes.get() + done, static_cast<unsigned>(declared - done))) > 0) {
        done += static_cast<uLong>(got);
    }
    unsigned char beyond = 0;
    // One more byte is asked for, and only 0 proves that the entry ends where it declared. This
    // read also comes before the close, and is skipped after an error.
    const bool overlong = got >= 0 && unzReadCurrentFile(zip.get(), &beyond, 1) != 0;
    // minizip reports a CRC mismatch only when the fully read entry is closed, so this result
    // counts as part of the read.
    const int closed = unzCloseCurrentFile(zip.get());
    if (got < 0 || overlong || closed != UNZ_OK || done != declared) {
        log("FileUtils: entry %s of zip archive %s is corrupt", filename.c_str(), archivePath.c_str());
        return nullptr;
    }
    count = static_cast<ssize_t>(declared);
    // release() gives up the block because unscrambleData either returns it or frees it; keeping
    // it in the unique_ptr would free it twice.
    return unscrambleData(bytes.release(), &count);
}

unsigned char* FileUtils::unscrambleData(unsigned char* bytes, ssize_t* size)
{
    if (size == nullptr || *size < 0 || !ResourceScramble::hasHeader(bytes, static_cast<size_t>(*size))) {
        return bytes;
    }
    // Relies on hasHeader accepting only blocks of at least kHeaderSize bytes; otherwise the
    // subtraction would wrap around.
    const size_t bodySize = static_cast<size_t>(*size) - ResourceScramble::kHeaderSize;
    auto* plain = static_cast<unsigned char*>(std::malloc(bodySize));
    if (plain != nullptr) {
        // The fourth header byte is a parameter of the unscrambling, so it has to be read before
        // the block is freed.
        ResourceScramble::unscramble(bytes + ResourceScramble::kHeaderSize, bodySize, bytes[3], plain);
    }
    // The input block goes in both outcomes; after a failed allocation the caller gets null and
    // size 0, not the scrambled bytes.
    std::free(bytes);
    *size = plain != nullptr ? static_cast<ssize_t>(bodySize) : 0;
    return plain;
}

// Absolute names skip the dictionary, the cache and any check for existence. A relative name that
// is not found comes back unchanged, so a non-empty result is no proof of a file.
std::string FileUtils::fullPathForFilename(const std::string& filename)
{
    if (filename.empty()) {
        return std::string();
    }
    if (isAbsolutePath(filename)) {
        return filename;
    }
    const auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) {
        return cached->second;
    }
    const std::string found = searchFullPath(filename, getNewFilename(filename));
    return found.empty() ? filename : found;
}

// A cached name counts as existing without a look at the disk. Otherwise the search runs and
// caches its hit, so reading the file afterwards needs no second search.
bool FileUtils::isFileExist(const std::string& filename)
{
    if (isAbsolutePath(filename)) {
        return isFileExistInternal(filename);
    }
    if (_fullPathCache.find(filename) != _fullPathCache.end()) {
        return true;
    }
    return !searchFullPath(filename, getNewFilename(filename)).empty();
}

bool FileUtils::isFileExistRemembered(const std::string& filename)
{
    // Absolute names are asked for on disk each time; a relative one is skipped once it is in
    // _missingNames.
    if (isAbsolutePath(filename) || _missingNames.count(filename) == 0) {
        if (isFileExist(filename)) {
            return true;
        }
        if (!isAbsolutePath(filename)) {
            _missingNames.insert(filename);
        }
    }
    return false;
}

std::string FileUtils::searchFullPath(const std::string& filename, const std::string& mappedName)
{
    // Tests the name after the dictionary lookup, since a dictionary entry could bring in a ".."
    // too.
    if (hasParentSegment(mappedName)) {
        log("FileUtils: refused resource name %s: \"..\" may not leave the resource folder", mappedName.c_str());
        return std::string();
    }
    // The search path is the outer loop, so it outranks the resolution: paths A/ and B/ with
    // resolutions hd/ and "" are tried as A/hd/, A/, B/hd/, B/.
    for (const std::string& searchPath : _searchPathArray) {
        for (const std::string& resolution : _searchResolutionsOrderArray) {
            const std::string path = getPathForFilename(mappedName, resolution, searchPath);
            if (!path.empty()) {
                // The key is the name asked for, not the mapped one, so a later hit also saves the
                // dictionary lookup.
                _fullPathCache[filename] = path;
                return path;
            }
        }
    }
    return std::string();
}

// The resolution folder goes inside the name's own folder: "ui/icon.png" with "hd/" and "/res/" is
// looked for as "/res/ui/hd/icon.png".
std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
    const std::string& searchPath)
{
    std::string directory;
    std::string file = filename;
    const size_t slash = filename.rfind('/');
    if (slash != std::string::npos) {
        directory = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + directory + resolutionDirectory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& filename)
{
    const std::string path = withTrailingSlash(directory) + filename;
    return isFileExistInternal(path) ? path : std::string();
}

// The dictionary matches the entire name, folders included. An entry with an empty string counts
// as no entry, so the name is kept.
std::string FileUtils::getNewFilename(const std::string& filename) const
{
    const auto entry = _filenameLookupDict.find(filename);
    if (entry == _filenameLookupDict.end()) {
        return filename;
    }
    const std::string newName = entry->second.asString();
    return newName.empty() ? filename : newName;
}

// Puts the mapped name into the folder of relativeFile: "icon.png" next to "ui/menu.plist" gives
// "ui/icon.png". No search is done and existence is not checked.
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile)
{
    const std::string newName = getNewFilename(filename);
    if (hasParentSegment(newName)) {
        log("FileUtils: refused resource name %s next to %s: \"..\" may not leave the resource folder", newName.c_str(),
            relativeFile.c_str());
        return std::string();
    }
    const size_t slash = relativeFile.rfind('/');
    return (slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1)) + newName;
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename)
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) {
        return;
    }
    VariantMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) {
        return;
    }
    // Stays 0 when the metadata or its version field is absent, so such a dictionary is ignored
    // below and the current one remains in force.
    int version = 0;
    const Variant& metadata = dict["metadata"];
    if (metadata.getType() == Variant::Type::MAP) {
        const VariantMap& fields = metadata.asValueMap();
        const auto entry = fields.find("version");
        version = entry != fields.end() ? entry->second.asInt() : 0;
    }
    if (version != 1) {
        log("FileUtils: ignored lookup dictionary %s: metadata version %d is not 1", fullPath.c_str(), version);
        return;
    }
    const Variant& filenames = dict["filenames"];
    if (filenames.getType() != Variant::Type::MAP) {
        log("FileUtils: lookup dictionary %s has no \"filenames\" dictionary", fullPath.c_str());
    }
    setFilenameLookupDictionary(filenames.asValueMap());
}

void FileUtils::setFilenameLookupDictionary(const VariantMap& filenameLookupDict)
{
    // Both caches are keyed by the name asked for, and a new dictionary may map that name to
    // another file.
    _fullPathCache.clear();
    _missingNames.clear();
    _filenameLookupDict = filenameLookupDict;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder)
{
    _fullPathCache.clear();
    _missingNames.clear();
    _searchResolutionsOrderArray.clear();
    bool hasEmptyEntry = false;
    for (const std::string& order : searchResolutionsOrder) {
        hasEmptyEntry = hasEmptyEntry || order.empty();
        _searchResolutionsOrderArray.push_back(withTrailingSlash(order));
    }
    // The plain folder has to remain reachable, so it is added last, as the fallback: {"hd"}
    // becomes {"hd/", ""}. An empty entry given by the caller keeps its place.
    if (!hasEmptyEntry) {
        _searchResolutionsOrderArray.emplace_back();
    }
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front)
{
    const std::string entry = withTrailingSlash(order);
    // A name missing so far may be found in the new folder.
    _missingNames.clear();
    if (front) {
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), entry);
    } else {
        _searchResolutionsOrderArray.push_back(entry);
    }
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const
{
    return _searchResolutionsOrderArray;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths)
{
    _fullPathCache.clear();
    _missingNames.clear();
    _searchPathArray.clear();
    bool hasDefaultRoot = false;
    for (const std::string& searchPath : searchPaths) {
        // Relative search paths hang under the default root: with root "/app/", "maps" becomes
        // "/app/maps/" and an empty entry becomes the root itself.
        const std::string entry =
            withTrailingSlash(isAbsolutePath(searchPath) ? searchPath : _defaultResRootPath + searchPath);
        hasDefaultRoot = hasDefaultRoot || entry == _defaultResRootPath;
        _searchPathArray.push_back(entry);
    }
    // The default root is searched last unless the caller placed it, so bundled files are still
    // found.
    if (!hasDefaultRoot) {
        _searchPathArray.push_back(_defaultResRootPath);
    }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const
{
    return _searchPathArray;
}

bool FileUtils::isAbsolutePath(const std::string& path) const
{
    return !path.empty() && path[0] == '/';
}

void FileUtils::setPopupNotify(bool notify)
{
    s_popupNotify = notify;
}

bool FileUtils::isPopupNotify()
{
    return s_popupNotify;
}

// The base class reads no dictionary format: it reports an empty map, which
// loadFilenameLookupDictionaryFromFile takes as nothing to load. A platform subclass has to
// override it.
VariantMap FileUtils::getValueMapFromFile(const std::string& /*filename*/)
{
    return VariantMap();
}

// False tells the caller that nothing was written.
bool FileUtils::writeToFile(const VariantMap& /*dict*/, const std::string& /*fullPath*/)
{
    return false;
}

VariantVector FileUtils::getValueVectorFromFile(const std::string& /*filename*/)
{
    return VariantVector();
}

} // namespace engine
