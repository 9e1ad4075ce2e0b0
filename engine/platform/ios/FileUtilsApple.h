#pragma once

#include "engine/platform/FileUtils.h"
#include "hostkit/PlistValue.h"

namespace engine {

// The platform half of the file utilities, over hostkit: relative names are looked up
// in the bundle's resource folder, the writable path is hostkit's documents folder,
// and property lists are hostkit's XML property lists converted to Variants.
class FileUtilsApple : public FileUtils {
public:
    ~FileUtilsApple() override;

    std::string getWritablePath() const override;
    VariantMap getValueMapFromFile(const std::string& filename) override;
    // Written atomically (temporary file, then rename); false when it was not written.
    // Only absolute paths are accepted.
    bool writeToFile(const VariantMap& dict, const std::string& fullPath) override;
    VariantVector getValueVectorFromFile(const std::string& filename) override;

    // The conversions of single values, in both directions. Kinds the other side has no
    // form for (dates, data; none, byte, integer-keyed maps) are dropped.
    static void addPlistItemToValueMap(const std::string& key, const hostkit::PlistValue& item, VariantMap& map);
    static void addPlistItemToValueVector(const hostkit::PlistValue& item, VariantVector& vector);
    static void addValueToPlistDictionary(const std::string& key, const Variant& value,
        hostkit::PlistValue& dictionary);
    static void addValueToPlistArray(const Variant& value, hostkit::PlistValue& array);

protected:
    friend class FileUtils;
    FileUtilsApple();

    bool isFileExistInternal(const std::string& path) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& filename) override;

private:
    // Reads and parses a property list by resource name; false when unreadable.
    bool readPlist(const std::string& filename, hostkit::PlistValue& out);
};

} // namespace engine
