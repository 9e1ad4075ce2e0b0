#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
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
    // Decodes XML text already in memory. False, with a log line, when it is not XML
    // with a root element.
    bool addDataFromCache(const std::string& fileContent, ArmatureFileContext& context);
    // Decodes JSON text already in memory (an optional UTF-8 byte-order mark first).
    // False, with a log line, when it is not a JSON object.
    bool addDataFromJsonCache(const std::string& fileContent, ArmatureFileContext& context);
    // Decodes a binary armature document already in memory. False, with a log line, when
    // the document is malformed or its root is not an object.
    bool addDataFromBinaryCache(const std::string& fileContent, ArmatureFileContext& context);
    // Forgets the path (its last entry), so the next addDataFromFile reads it again.
    void removeConfigFile(const std::string& filePath);

    bool isFileLoaded(const std::string& filePath) const;

private:
    DataReaderHelper() = default;

    // Whole file, read under the lock; empty when it cannot be read.
    std::string readFile(const std::string& filePath);

    std::mutex _readMutex;
    std::vector<std::string> _configFileList;
};

} // namespace editor
