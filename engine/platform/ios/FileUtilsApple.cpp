/*
 * Finds files for the engine and converts property lists to Variants and back. Reading goes from a
 * resource name to a full path, to bytes, to the parser, and then through toVariant entry by
 * entry. Writing builds the whole PlistValue through toPlist before a single writeFile. Both
 * directions recurse: the two switches pass a container's children to the static add functions,
 * which call the switches again for each child.
 */
#include "engine/platform/ios/FileUtilsApple.h"

#include <sys/stat.h>

#include <cstdint>

#include "engine/core/Log.h"
#include "hostkit/Bundle.h"
#include "hostkit/Folders.h"
#include "hostkit/PropertyList.h"

namespace engine {

namespace {

using hostkit::PlistValue;

// stat succeeds for directories as well as files, and it follows symbolic links, so a link whose
// target is gone counts as missing.
bool pathExists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// The Variant form of a property-list value; false for kinds that have none.
bool toVariant(const PlistValue& item, Variant& out)
{
    switch (item.kind()) {
    case PlistValue::Kind::String:
        out = Variant(item.text());
        return true;
    case PlistValue::Kind::Boolean:
        out = Variant(item.boolValue());
        return true;
    case PlistValue::Kind::Real:
        // Single precision becomes a FLOAT Variant and the rest DOUBLE, the same split that
        // toPlist makes in the other direction.
        out = item.isSinglePrecision() ? Variant(static_cast<float>(item.realValue())) : Variant(item.realValue());
        return true;
    // For example, 4294967301 (2^32 + 5) becomes 5, and 4294967295 becomes -1.
    case PlistValue::Kind::Integer:
        // The number's 32-bit int value: larger numbers keep their low 32 bits.
        out = Variant(static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(item.integerValue()))));
        return true;
    // Children that cannot be converted are skipped without failing the dictionary, which may
    // therefore come out as an empty map.
    case PlistValue::Kind::Dictionary: {
        VariantMap map;
        for (const auto& entry : item.entries()) {
            FileUtilsApple::addPlistItemToValueMap(entry.first, entry.second, map);
        }
        out = Variant(std::move(map));
        return true;
    }
    case PlistValue::Kind::Array: {
        VariantVector vector;
        vector.reserve(item.elements().size());
        for (const PlistValue& element : item.elements()) {
            FileUtilsApple::addPlistItemToValueVector(element, vector);
        }
        out = Variant(std::move(vector));
        return true;
    }
    case PlistValue::Kind::Date:
    case PlistValue::Kind::Data:
        break;
    }
    return false;
}

// The property-list form of a Variant; false for kinds that have none.
bool toPlist(const Variant& value, PlistValue& out)
{
    switch (value.getType()) {
    case Variant::Type::INTEGER:
        out = PlistValue::integer(value.asInt());
        return true;
    case Variant::Type::FLOAT:
        out = PlistValue::real(value.asFloat(), true);
        return true;
    case Variant::Type::DOUBLE:
        out = PlistValue::real(value.asDouble());
        return true;
    case Variant::Type::BOOLEAN:
        out = PlistValue::boolean(value.asBool());
        return true;
    case Variant::Type::STRING:
        out = PlistValue::string(value.asString());
        return true;
    case Variant::Type::VECTOR:
        // out has to become an array before the loop, because addValueToPlistArray appends to its
        // elements.
        out = PlistValue::array();
        for (const Variant& element : value.asValueVector()) {
            FileUtilsApple::addValueToPlistArray(element, out);
        }
        return true;
    case Variant::Type::MAP:
        out = PlistValue::dictionary();
        for (const auto& entry : value.asValueMap()) {
            FileUtilsApple::addValueToPlistDictionary(entry.first, entry.second, out);
        }
        return true;
    // For these kinds out is left as it was, and the false result makes the add functions skip the
    // value.
    case Variant::Type::NONE:
    case Variant::Type::BYTE:
    case Variant::Type::INT_KEY_MAP:
        break;
    }
    return false;
}

} // namespace

FileUtilsApple::FileUtilsApple() = default;

FileUtilsApple::~FileUtilsApple() = default;

std::string FileUtilsApple::getWritablePath() const
{
    return hostkit::Folders::documentsPath();
}

bool FileUtilsApple::isFileExistInternal(const std::string& path) const
{
    if (path.empty()) {
        return false;
    }
    if (path[0] == '/') {
        return pathExists(path);
    }
    // The slash stays with the directory: "fonts/a.fnt" splits into "fonts/" and "a.fnt", while
    // plain "a.fnt" gets an empty directory.
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return !hostkit::Bundle::pathForResource(file, directory).empty();
}

std::string FileUtilsApple::getFullPathForDirectoryAndFilename(const std::string& directory,
    const std::string& filename)
{
    if (!directory.empty() && directory[0] == '/') {
        // Joined without adding a separator, so an absolute directory must end in a slash:
        // "/data/" and "a.png" give "/data/a.png".
        const std::string path = directory + filename;
        return pathExists(path) ? path : std::string();
    }
    return hostkit::Bundle::pathForResource(filename, directory);
}

bool FileUtilsApple::readPlist(const std::string& filename, PlistValue& out)
{
    const std::string fullPath = fullPathForFilename(filename);
    const ByteBuffer data = getDataFromFile(fullPath);
    if (data.isNull()) {
        return false;
    }
    return hostkit::PropertyList::parse(reinterpret_cast<const char*>(data.getBytes()),
        static_cast<size_t>(data.getSize()), fullPath, out);
}

// An unreadable file and a root of another kind both give an empty map, which the caller cannot
// tell from an empty dictionary.
VariantMap FileUtilsApple::getValueMapFromFile(const std::string& filename)
{
    VariantMap map;
    PlistValue plist;
    if (!readPlist(filename, plist)) {
        return map;
    }
    if (plist.kind() != PlistValue::Kind::Dictionary) {
        log("FileUtils: property list %s does not hold a dictionary", filename.c_str());
        return map;
    }
    for (const auto& entry : plist.entries()) {
        addPlistItemToValueMap(entry.first, entry.second, map);
    }
    return map;
}

// Only the root's kind counts: a dictionary at the root gives an empty vector, even if it holds
// arrays.
VariantVector FileUtilsApple::getValueVectorFromFile(const std::string& filename)
{
    VariantVector vector;
    PlistValue plist;
    if (!readPlist(filename, plist)) {
        return vector;
    }
    if (plist.kind() != PlistValue::Kind::Array) {
        log("FileUtils: property list %s does not hold an array", filename.c_str());
        return vector;
    }
    for (const PlistValue& element : plist.elements()) {
        addPlistItemToValueVector(element, vector);
    }
    return vector;
}

// Entries without a property-list form are left out of the file and do not make the call fail, so
// true does not mean that the whole map was stored.
bool FileUtilsApple::writeToFile(const VariantMap& dict, const std::string& fullPath)
{
    // Checked before any conversion, so a refused path costs nothing and touches no file.
    if (!isAbsolutePath(fullPath)) {
        log("FileUtils: refused to write %s: not a full path", fullPath.c_str());
        return false;
    }
    PlistValue plist = PlistValue::dictionary();
    for (const auto& entry : dict) {
        addValueToPlistDictionary(entry.first, entry.second, plist);
    }
    return hostkit::PropertyList::writeFile(plist, fullPath);
}

// A converted item replaces a value already held under the key; an item that is dropped leaves the
// old value in place.
void FileUtilsApple::addPlistItemToValueMap(const std::string& key, const PlistValue& item, VariantMap& map)
{
    Variant value;
    if (toVariant(item, value)) {
        map[key] = std::move(value);
    }
}

// A dropped element leaves no gap: a string, a date and a number become a vector of two with the
// number at index 1, so positions can differ from the file's.
void FileUtilsApple::addPlistItemToValueVector(const PlistValue& item, VariantVector& vector)
{
    Variant value;
    if (toVariant(item, value)) {
        vector.push_back(std::move(value));
    }
}

// The item is built separately and stored only on success, so a value that cannot be converted
// leaves no empty entry under its key.
void FileUtilsApple::addValueToPlistDictionary(const std::string& key, const Variant& value, PlistValue& dictionary)
{
    PlistValue item;
    if (toPlist(value, item)) {
        dictionary.entries()[key] = std::move(item);
    }
}

// Dropped values close up here too, so the array can be shorter than the vector it came from.
void FileUtilsApple::addValueToPlistArray(const Variant& value, PlistValue& array)
{
    PlistValue item;
    if (toPlist(value, item)) {
        array.elements().push_back(std::move(item));
    }
}

} // namespace engine
