#include "engine/platform/UserDefault.h"

#include <fcntl.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "hostkit/Folders.h"
#include "hostkit/KeyValueDefaults.h"

namespace engine {

namespace {

constexpr const char* kLegacyFileName = "UserDefault.xml";

UserDefault* s_userDefault = nullptr;
std::string s_xmlFilePath;
// Set once the old file is known to be gone: nothing in a run brings it back, so
// reads stop looking for it.
bool s_xmlFileGone = false;
// Open batches, and the keys whose old entries go once the outermost one is stored.
int s_batchDepth = 0;
std::vector<std::string> s_droppedAfterBatch;

hostkit::KeyValueDefaults* store()
{
    return hostkit::KeyValueDefaults::standardDefaults();
}

// An old entry may go once its value is on disk in the store: a store that could only
// be kept in memory loses the value at the end of the run.
bool storedForGood(bool stored)
{
    return stored && store()->isPersistent();
}

// Writes the bytes to path through a temporary file and a rename, so a crash leaves
// either the old or the new file, never a torn one.
bool replaceFile(const std::string& path, const char* bytes, size_t size)
{
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<size_t>(n);
    }
    const bool ok = written == size && fsync(fd) == 0;
    close(fd);
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// atoi's reading of the text, clamped to the 32-bit range instead of overflowing.
int legacyInteger(const char* text, const char* key)
{
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN) {
        engine::log("UserDefault: the old value of \"%s\" is out of the integer range; it is clamped", key);
        return value > 0 ? INT_MAX : INT_MIN;
    }
    return static_cast<int>(value);
}

bool waitsForBatch(const char* key)
{
    return std::find(s_droppedAfterBatch.begin(), s_droppedAfterBatch.end(), key) != s_droppedAfterBatch.end();
}

// The text of the legacy entry of key, when the file has one with a value. An entry
// without a value is dropped from the file. The entry stays in document until the
// caller has stored the value elsewhere and calls deleteNode.
tinyxml2::XMLElement* findLegacyValue(const char* key, std::unique_ptr<tinyxml2::XMLDocument>& document,
    std::string& text)
{
    // Stored in the open batch: the store holds the newer value.
    if (waitsForBatch(key)) {
        return nullptr;
    }
    // While the store cannot be saved the old entry stays: what this run read or set
    // stands over it.
    if (!store()->isPersistent() && store()->objectForKey(key)) {
        document.reset();
        return nullptr;
    }
    tinyxml2::XMLElement* node = UserDefault::getXMLNodeForKey(key, document);
    if (node == nullptr) {
        return nullptr;
    }
    const tinyxml2::XMLNode* first = node->FirstChild();
    if (first == nullptr) {
        UserDefault::deleteNode(document.get(), node);
        return nullptr;
    }
    text = first->Value() != nullptr ? first->Value() : "";
    return node;
}

// Takes the legacy entry of key out of the file once its new value is stored. Inside a
// batch that is when the batch is stored: a batch dropped leaves the old value.
// Returns true when the entry is left for the batch's end.
bool leaveForBatch(const char* key)
{
    if (s_batchDepth == 0) {
        return false;
    }
    if (!waitsForBatch(key)) {
        s_droppedAfterBatch.emplace_back(key);
    }
    return true;
}

void dropLegacyEntry(const char* key)
{
    if (leaveForBatch(key)) {
        return;
    }
    std::unique_ptr<tinyxml2::XMLDocument> document;
    tinyxml2::XMLElement* node = UserDefault::getXMLNodeForKey(key, document);
    if (node != nullptr) {
        UserDefault::deleteNode(document.get(), node);
    }
}

// The legacy entry found in document, its value now stored.
void dropFoundEntry(const char* key, tinyxml2::XMLDocument* document, tinyxml2::XMLElement* node)
{
    if (!leaveForBatch(key)) {
        UserDefault::deleteNode(document, node);
    }
}

} // namespace

UserDefault* UserDefault::getInstance()
{
    initXMLFilePath();
    if (s_userDefault == nullptr) {
        s_userDefault = new UserDefault();
    }
    return s_userDefault;
}

UserDefault* UserDefault::sharedInstance()
{
    return getInstance();
}

void UserDefault::destroyInstance()
{
    delete s_userDefault;
    s_userDefault = nullptr;
    s_xmlFilePath.clear();
    s_xmlFileGone = false;
}

void UserDefault::initXMLFilePath()
{
    if (s_xmlFilePath.empty()) {
        s_xmlFilePath = hostkit::Folders::cachesPath() + kLegacyFileName;
        s_xmlFileGone = false;
    }
}

const std::string& UserDefault::getXMLFilePath()
{
    return s_xmlFilePath;
}

bool UserDefault::isXMLFileExist()
{
    if (s_xmlFilePath.empty() || s_xmlFileGone) {
        return false;
    }
    std::FILE* file = std::fopen(s_xmlFilePath.c_str(), "r");
    if (file == nullptr) {
        s_xmlFileGone = errno == ENOENT;
        return false;
    }
    std::fclose(file);
    return true;
}

void UserDefault::setAsideBrokenFile(const char* reason)
{
    const std::string aside = s_xmlFilePath + ".broken";
    if (std::rename(s_xmlFilePath.c_str(), aside.c_str()) == 0) {
        engine::log("UserDefault: %s %s; it was moved to %s", reason, s_xmlFilePath.c_str(), aside.c_str());
        s_xmlFileGone = true;
        return;
    }
    // It cannot be moved: stop looking at it for the rest of the run.
    engine::log("UserDefault: %s %s and it cannot be moved aside (%s); it is ignored", reason, s_xmlFilePath.c_str(),
        std::strerror(errno));
    s_xmlFileGone = true;
}

tinyxml2::XMLElement* UserDefault::getXMLNodeForKey(const char* key, std::unique_ptr<tinyxml2::XMLDocument>& document)
{
    document.reset();
    if (key == nullptr || !isXMLFileExist()) {
        return nullptr;
    }
    const std::string text = FileUtils::getInstance()->getStringFromFile(s_xmlFilePath);
    if (text.empty()) {
        setAsideBrokenFile("can not read xml file");
        return nullptr;
    }
    auto parsed = std::make_unique<tinyxml2::XMLDocument>();
    parsed->Parse(text.data(), text.size());
    tinyxml2::XMLElement* root = parsed->Error() ? nullptr : parsed->RootElement();
    if (root == nullptr) {
        setAsideBrokenFile("read root node error in");
        return nullptr;
    }
    tinyxml2::XMLElement* node = root->FirstChildElement();
    if (node == nullptr) {
        if (std::remove(s_xmlFilePath.c_str()) != 0) {
            setAsideBrokenFile("cannot delete the empty old settings file");
        }
        s_xmlFileGone = true;
        return nullptr;
    }
    for (; node != nullptr; node = node->NextSiblingElement()) {
        if (std::strcmp(node->Name(), key) == 0) {
            document = std::move(parsed);
            return node;
        }
    }
    return nullptr;
}

void UserDefault::deleteNode(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* node)
{
    if (document == nullptr || node == nullptr || s_xmlFilePath.empty() || s_xmlFileGone) {
        return;
    }
    node->Parent()->DeleteChild(node);
    tinyxml2::XMLPrinter printer;
    document->Print(&printer);
    const int size = printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0;
    if (!replaceFile(s_xmlFilePath, printer.CStr(), static_cast<size_t>(size))) {
        engine::log("UserDefault: cannot save the old settings file %s: %s", s_xmlFilePath.c_str(),
            std::strerror(errno));
    }
}

bool UserDefault::getBoolForKey(const char* key)
{
    return getBoolForKey(key, false);
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue)
{
    if (key == nullptr) {
        return defaultValue;
    }
    std::unique_ptr<tinyxml2::XMLDocument> document;
    std::string text;
    if (tinyxml2::XMLElement* node = findLegacyValue(key, document, text)) {
        const bool value = text == "true";
        if (storedForGood(store()->setBool(key, value))) {
            dropFoundEntry(key, document.get(), node);
        }
        return value;
    }
    return store()->boolForKey(key, defaultValue);
}

int UserDefault::getIntegerForKey(const char* key)
{
    return getIntegerForKey(key, 0);
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    if (key == nullptr) {
        return defaultValue;
    }
    std::unique_ptr<tinyxml2::XMLDocument> document;
    std::string text;
    if (tinyxml2::XMLElement* node = findLegacyValue(key, document, text)) {
        const int value = legacyInteger(text.c_str(), key);
        if (storedForGood(store()->setInteger(key, value))) {
            dropFoundEntry(key, document.get(), node);
        }
        return value;
    }
    return store()->integerForKey(key, defaultValue);
}

std::string UserDefault::getStringForKey(const char* key)
{
    return getStringForKey(key, std::string());
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue)
{
    if (key == nullptr) {
        return defaultValue;
    }
    std::unique_ptr<tinyxml2::XMLDocument> document;
    std::string text;
    if (tinyxml2::XMLElement* node = findLegacyValue(key, document, text)) {
        if (storedForGood(store()->setString(key, text))) {
            dropFoundEntry(key, document.get(), node);
        }
        return text;
    }
    return store()->stringForKey(key, defaultValue);
}

// A set stores first and only then drops the old entry, so no crash in between can
// lose the value; once dropped, the old value can never come back.
void UserDefault::setBoolForKey(const char* key, bool value)
{
    if (key != nullptr && storedForGood(store()->setBool(key, value))) {
        dropLegacyEntry(key);
    }
}

void UserDefault::setIntegerForKey(const char* key, int value)
{
    if (key != nullptr && storedForGood(store()->setInteger(key, value))) {
        dropLegacyEntry(key);
    }
}

void UserDefault::setStringForKey(const char* key, const std::string& value)
{
    if (key != nullptr && storedForGood(store()->setString(key, value))) {
        dropLegacyEntry(key);
    }
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue)
{
    return getBoolForKey(key.c_str(), defaultValue);
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue)
{
    return getIntegerForKey(key.c_str(), defaultValue);
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue)
{
    return getStringForKey(key.c_str(), defaultValue);
}

void UserDefault::setBoolForKey(const std::string& key, bool value)
{
    setBoolForKey(key.c_str(), value);
}

void UserDefault::setIntegerForKey(const std::string& key, int value)
{
    setIntegerForKey(key.c_str(), value);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value)
{
    setStringForKey(key.c_str(), value);
}

void UserDefault::flush()
{
    store()->synchronize();
}

UserDefault::Batch::Batch()
{
    ++s_batchDepth;
    store()->beginBatch();
}

UserDefault::Batch::~Batch()
{
    end();
}

bool UserDefault::Batch::open()
{
    return s_batchDepth > 0;
}

bool UserDefault::Batch::end()
{
    if (!_open) {
        return _stored;
    }
    _open = false;
    _stored = store()->endBatch();
    if (--s_batchDepth > 0) {
        return _stored;
    }
    std::vector<std::string> keys;
    keys.swap(s_droppedAfterBatch);
    if (!_stored) {
        if (!keys.empty()) {
            engine::log("UserDefault: the batch was not stored; the old settings file keeps its %zu entries",
                keys.size());
        }
        return false;
    }
    for (const std::string& key : keys) {
        dropLegacyEntry(key.c_str());
    }
    return true;
}

} // namespace engine
