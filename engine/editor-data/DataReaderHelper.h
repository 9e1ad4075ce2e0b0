#pragma once

#include <rapidjson/document.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/TakeOnceWork.h"
#include "engine/editor-data/ArmatureReadAhead.h"
#include "engine/editor-data/ArmatureFileContext.h"

namespace editor {


// Reads armature files into description records and registers them with the
// ArmatureDataManager under the file's path. A file is read once; a file that cannot be
// read or parsed is logged and not remembered, so a later call tries it again.
class DataReaderHelper : public engine::Ref {
public:
    static DataReaderHelper* getInstance();
    // Also forgets which files were loaded.
    static void destroyInstance();

    void addDataFromFile(const std::string& filePath);
    // Begins reading (and parsing, for JSON) the files on the decode threads, for a later
    // addDataFromFile of the same path to take; files loaded, under way or missing are
    // skipped.
    void readAhead(const std::vector<std::string>& filePaths);
    // Drops the files read ahead that nothing took.
    void dropReadAhead();
    // Decodes XML text already in memory. False, with a log line, when it is not XML
    // with a root element.
    bool addDataFromCache(const std::string& fileContent, ArmatureFileContext& context);
    // Decodes JSON text already in memory (an optional UTF-8 byte-order mark first).
    // False, with a log line, when it is not a JSON object.
    bool addDataFromJsonCache(const std::string& fileContent, ArmatureFileContext& context);
    // Decodes a parsed JSON document (parse errors logged at offsets past the byte-order
    // mark's length). False, with a log line, when it holds an error or no object.
    bool addDataFromJsonDocument(const rapidjson::Document& json, size_t markBytes, ArmatureFileContext& context);
    // Decodes a binary armature document already in memory. False, with a log line, when
    // the document is malformed or its root is not an object.
    bool addDataFromBinaryCache(const std::string& fileContent, ArmatureFileContext& context);
    // Forgets the path (its last entry), so the next addDataFromFile reads it again.
    void removeConfigFile(const std::string& filePath);

    bool isFileLoaded(const std::string& filePath) const;

private:
    DataReaderHelper() = default;
    ~DataReaderHelper() override;

    // Whole file, read under the lock; empty when it cannot be read.
    std::string readFile(const std::string& filePath);

    std::mutex _readMutex;
    std::vector<std::string> _configFileList;
    // Files being read on the decode threads, by the path they were asked for under.
    std::unordered_map<std::string, std::shared_ptr<engine::TakeOnceWork<ArmatureReadAhead>>> _readAhead;
};

} // namespace editor
