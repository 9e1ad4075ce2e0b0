#pragma once

#include <memory>
#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace engine {

// The persistent settings: boolean, integer and string values by key, kept in
// hostkit's key-value defaults. Every set is on disk when it returns.
//
// Values still in the old "UserDefault.xml" of the caches folder move over on first
// touch: a getter or setter of a key found there stores it in the defaults, then takes
// it out of the file; the file is deleted once its root is empty. A file that cannot be
// read as XML is moved aside once (".broken") with a log line.
//
// Main thread only.
class UserDefault {
public:
    static UserDefault* getInstance();
    static UserDefault* sharedInstance();
    // Also forgets the legacy file's path, so the next getInstance takes it afresh.
    static void destroyInstance();

    bool getBoolForKey(const char* key);
    bool getBoolForKey(const char* key, bool defaultValue);
    int getIntegerForKey(const char* key);
    int getIntegerForKey(const char* key, int defaultValue);
    std::string getStringForKey(const char* key);
    std::string getStringForKey(const char* key, const std::string& defaultValue);

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setStringForKey(const char* key, const std::string& value);

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string());
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Asks the defaults to fold their journal into the database; values are already
    // durable without it.
    void flush();

    // Holds the values set while it lives, and stores them all together as it ends: a
    // process that ends before keeps none of them, nor does a batch one of whose writes
    // failed (logged). Batches nest. The old settings file gives up the entries set in a
    // batch only once the outermost batch is stored.
    class Batch {
    public:
        Batch();
        // Ends it, unless end did.
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Ends it now: true when its values are stored (an inner batch: when none of its
        // writes failed so far). Later calls give the same answer.
        bool end();
        // A batch is open: what is read now may still be taken back with it.
        static bool open();

    private:
        bool _open = true;
        bool _stored = false;
    };

    // The legacy file exists and can be opened for reading.
    static bool isXMLFileExist();
    static const std::string& getXMLFilePath();

    // The legacy element named key, with its document in document; null when there is
    // none. Deletes the file when its root has no child left.
    static tinyxml2::XMLElement* getXMLNodeForKey(const char* key, std::unique_ptr<tinyxml2::XMLDocument>& document);
    // Removes the element and saves the document over the legacy file (atomically).
    static void deleteNode(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* node);

private:
    UserDefault() = default;

    static void initXMLFilePath();
    // Moves an unusable legacy file aside, so it is looked at only once.
    static void setAsideBrokenFile(const char* reason);
};

} // namespace engine
