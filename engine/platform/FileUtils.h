#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/ByteBuffer.h"
#include "engine/core/Variant.h"

namespace engine {

// The engine's door to resource files: resolves names through search paths and
// resolution directories, renames through the lookup dictionary, and reads whole
// files through the descrambling step. The one instance is a FileUtilsApple.
//
// A relative name that resolves to nothing is never opened against the working
// directory: reads of it come back empty. Relative names with a ".." segment are
// refused, so names taken from data files cannot leave the resource folder.
class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    virtual ~FileUtils();

    virtual void purgeCachedEntries();
    // Whole file as text: its bytes up to the first zero byte; "" on failure.
    virtual std::string getStringFromFile(const std::string& filename);
    // At most maxBytes from the start of the file as text, up to the first zero byte;
    // "" on failure and for a scrambled file, whose start reads only once it is whole.
    std::string getStringFromFileHead(const std::string& filename, size_t maxBytes);
    // Whole file; the empty buffer on failure.
    virtual ByteBuffer getDataFromFile(const std::string& filename);
    // A file's bytes as its text reads give them, up to the first zero byte; a view into
    // the buffer, for reading a large text without copying it.
    static std::string_view textOf(const ByteBuffer& data);
    // Whole file as a malloc block the caller frees, or null; size gets the count.
    // Only read modes ("r", "rb", "rt") are accepted.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
    // One entry of a zip archive as a malloc block the caller frees, or null with size 0.
    // Entries declaring more than InflateUtils::kMaxOutputSize bytes are refused unread.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
        ssize_t* size);
    virtual std::string fullPathForFilename(const std::string& filename);
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const VariantMap& filenameLookupDict);
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual const std::vector<std::string>& getSearchPaths() const;
    // Every name resolved so far, with its full path.
    const std::unordered_map<std::string, std::string>& getFullPathCache() const { return _fullPathCache; }
    // The writable folder, ending with "/".
    virtual std::string getWritablePath() const = 0;
    virtual bool isFileExist(const std::string& filename);
    // isFileExist for names asked about again and again that are mostly no file (font
    // names, which may name a font file or an installed font): a relative name found
    // missing stays missing until the search paths, resolutions or lookup dictionary
    // change or the caches are purged.
    bool isFileExistRemembered(const std::string& filename);
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify();
    virtual VariantMap getValueMapFromFile(const std::string& filename);
    virtual bool writeToFile(const VariantMap& dict, const std::string& fullPath);
    virtual VariantVector getValueVectorFromFile(const std::string& filename);

    // Strips a scramble header and restores the body's order. Takes ownership of the
    // malloc block; returns the (possibly new) block and updates size. Buffers without
    // the header come back unchanged.
    static unsigned char* unscrambleData(unsigned char* bytes, ssize_t* size);

protected:
    FileUtils();

    virtual bool init();
    virtual std::string getNewFilename(const std::string& filename) const;
    virtual bool isFileExistInternal(const std::string& path) const = 0;
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
        const std::string& searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& filename);

    VariantMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::string _defaultResRootPath;
    std::unordered_map<std::string, std::string> _fullPathCache;
    std::unordered_set<std::string> _missingNames;

    static FileUtils* s_sharedFileUtils;

private:
    // The first hit of the search for the (already mapped) name, "" when none.
    std::string searchFullPath(const std::string& filename, const std::string& mappedName);
    // Resolves a name and reads it whole; text reads keep a zero byte after the data.
    ByteBuffer readWholeFile(const std::string& filename, bool text);
    // The resolved, openable path of a name, or "" (logged when the name is refused).
    std::string readablePath(const std::string& filename);

    static bool s_popupNotify;
};

} // namespace engine
