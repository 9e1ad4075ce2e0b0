/*
 * Loads armature files in XML, JSON or binary form and registers their armatures, animations and
 * textures with the shared ArmatureDataManager under the file's path. addDataFromFile picks the
 * form by extension, takes the content from an earlier readAhead or reads it on the spot, and
 * hands it to the decoding method for that form. The list of loaded paths turns a repeated load
 * into a no-op, and a failed decode takes its path off again. In each form armatures are
 * registered before animations, and each record is released here once the manager has been given
 * it.
 */
#include "engine/editor-data/DataReaderHelper.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <tinyxml2.h>

#include <algorithm>

#include "engine/core/ByteBuffer.h"
#include "engine/core/JsonParser.h"
#include "engine/core/Log.h"
#include "engine/editor-data/AnimationData.h"
#include "engine/editor-data/ArmatureData.h"
#include "engine/editor-data/ArmatureDataManager.h"
#include "engine/editor-data/ArmatureReadAhead.h"
#include "engine/core/NumberUtils.h"
#include "engine/editor-data/ArmatureBinaryDecoder.h"
#include "engine/editor-data/ArmatureJsonDecoder.h"
#include "engine/editor-data/ArmatureXmlDecoder.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
#include "engine/editor-data/TextureData.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace editor {

namespace {

// Created by the first getInstance call and null again after destroyInstance; neither takes a
// lock.
DataReaderHelper* s_sharedDataReaderHelper = nullptr;

// The text from the last "." on; empty when there is none.
std::string extensionOf(const std::string& path)
{
    // The search covers the whole path, so a dot in a folder name counts: "ui.v2/hero" gives
    // ".v2/hero", which matches no supported form.
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string basePathOf(const std::string& path)
{
    // The slash is kept so that a name can be appended directly: "ui/hero.json" gives "ui/", and
    // "hero.json" gives an empty base.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Registers one sprite sheet the file names ("ui/hero.png" stands for the sheet
// "ui/hero.plist" with its image "ui/hero.png").
void loadSpriteSheet(const char* entry, const ArmatureFileContext& context)
{
    std::string path = entry;
    const size_t dot = path.rfind('.');
    // An absolute path is refused because the base path is put in front of the entry below.
    if (dot == std::string::npos || path.empty() || path[0] == '/') {
        engine::log("DataReaderHelper: %s: sprite sheet \"%s\" is not a relative file name with an extension; "
                    "it is skipped",
            context.fileName.c_str(), entry);
        return;
    }
    // Only the name before the extension counts. With the base "a/", the entry "ui/hero.png" gives
    // "a/ui/hero.plist" and "a/ui/hero.png", and the image is taken as ".png" whatever extension
    // the entry had.
    path.erase(dot);
    ArmatureDataManager::getInstance()->addSpriteFrameFromFile(context.basePath + path + ".plist",
        context.basePath + path + ".png", context.fileName);
}

// The sheets of "config_file_path", up to the first entry that is not text.
void loadSpriteSheets(const rapidjson::Value& json, const ArmatureFileContext& context)
{
    DictionaryHelper* dic = DictionaryHelper::getInstance();
    const int count = dic->getArrayCount(json, "config_file_path", 0);
    for (int i = 0; i < count; ++i) {
        const char* entry = dic->getStringValueFromArray(json, "config_file_path", i, nullptr);
        if (entry == nullptr) {
            break;
        }
        loadSpriteSheet(entry, context);
    }
}

// The binary form: up to the first entry without a value.
void loadSpriteSheets(const LayoutBinaryLoader& loader, const LayoutBinaryNode& root,
    const ArmatureFileContext& context)
{
    const LayoutBinaryNode* list = root.findChild(loader, "config_file_path");
    // The null test in the condition covers a file without the list.
    for (int i = 0; list != nullptr && i < list->getChildNum(); ++i) {
        const char* entry = list->getChild(loader, i)->getValue(loader);
        if (*entry == '\0') {
            break;
        }
        loadSpriteSheet(entry, context);
    }
}

// The elements named item in every group element of the root, in document order.
std::vector<const tinyxml2::XMLElement*> childElements(const tinyxml2::XMLElement& root, const char* group,
    const char* item)
{
    // The pointers belong to the XML document and are valid only as long as it lives. A root may
    // hold several groups of the same name; their items are joined into one list.
    std::vector<const tinyxml2::XMLElement*> elements;
    for (const tinyxml2::XMLElement* list = root.FirstChildElement(group); list != nullptr;
         list = list->NextSiblingElement(group)) {
        for (const tinyxml2::XMLElement* element = list->FirstChildElement(item); element != nullptr;
             element = element->NextSiblingElement(item)) {
            elements.push_back(element);
        }
    }
    return elements;
}

} // namespace

DataReaderHelper* DataReaderHelper::getInstance()
{
    if (s_sharedDataReaderHelper == nullptr) {
        s_sharedDataReaderHelper = new DataReaderHelper();
    }
    return s_sharedDataReaderHelper;
}

void DataReaderHelper::destroyInstance()
{
    DataReaderHelper* helper = s_sharedDataReaderHelper;
    // Cleared before the release, so a getInstance call made during destruction cannot return the
    // object being destroyed.
    s_sharedDataReaderHelper = nullptr;
    if (helper != nullptr) {
        helper->release();
    }
}

DataReaderHelper::~DataReaderHelper()
{
    dropReadAhead();
}

void DataReaderHelper::readAhead(const std::vector<std::string>& filePaths)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const std::string& filePath : filePaths) {
        // A path already loaded or already queued is skipped, so a file has at most one pending
        // read.
        if (isFileLoaded(filePath) || _readAhead.count(filePath) != 0) {
            continue;
        }
        const std::string extension = extensionOf(filePath);
        // The path is resolved here on the calling thread; the task gets only the finished path.
        std::string fullPath = files->fullPathForFilename(filePath);
        // A missing file is left to its load, which reports it.
        if (!files->isAbsolutePath(fullPath)) {
            continue;
        }
        const bool json = extension == ".json" || extension == ".ExportJson";
        // Shared between the map and the queued task, so the work object outlives whichever of the
        // two lets go first.
        auto ahead = std::make_shared<engine::TakeOnceWork<ArmatureReadAhead>>(
            [fullPath = std::move(fullPath), json] { return ArmatureReadAhead::read(fullPath, json); });
        // When the task is not accepted, this file and the rest of the list get no entry, and
        // addDataFromFile reads them itself later.
        if (!engine::TextureCache::getInstance()->postDecodeTask([ahead] { ahead->run(); })) {
            return;
        }
        _readAhead.emplace(filePath, std::move(ahead));
    }
}

void DataReaderHelper::dropReadAhead()
{
    for (const auto& ahead : _readAhead) {
        // Clearing the map alone would not stop the work, as a queued task holds its own shared
        // pointer.
        ahead.second->cancel();
    }
    _readAhead.clear();
}

bool DataReaderHelper::isFileLoaded(const std::string& filePath) const
{
    // Paths are compared as plain text: "hero.json" and "./hero.json" count as two files.
    return std::find(_configFileList.begin(), _configFileList.end(), filePath) != _configFileList.end();
}

std::string DataReaderHelper::readFile(const std::string& filePath)
{
    // Lets one read through this helper run at a time.
    const std::lock_guard<std::mutex> lock(_readMutex);
    const engine::ByteBuffer bytes = engine::FileUtils::getInstance()->getDataFromFile(filePath);
    return std::string(reinterpret_cast<const char*>(bytes.getBytes()), bytes.getSize());
}

void DataReaderHelper::addDataFromFile(const std::string& filePath)
{
    if (isFileLoaded(filePath)) {
        return;
    }
    const std::string extension = extensionOf(filePath);
    const bool isXml = extension == ".xml";
    const bool isBinary = extension == ".csb";
    // The comparison is case-sensitive, so ".JSON" is refused. This happens before the path is
    // listed or a pending read is taken.
    if (!isXml && !isBinary && extension != ".json" && extension != ".ExportJson") {
        engine::log("DataReaderHelper: %s: armature files ending in \"%s\" are not read", filePath.c_str(),
            extension.c_str());
        return;
    }
    ArmatureFileContext context;
    context.fileName = filePath;
    context.basePath = basePathOf(filePath);

    ArmatureReadAhead file;
    const auto ahead = _readAhead.find(filePath);
    if (ahead != _readAhead.end()) {
        // The result can be taken only once, so the entry goes with it; a later load of the same
        // path reads the file afresh.
        file = ahead->second->take();
        _readAhead.erase(ahead);
    } else {
        file.content = readFile(filePath);
    }
    // An empty file and a failed read look the same here. The path is not listed yet, so a later
    // call tries again.
    if (file.content.empty()) {
        engine::log("DataReaderHelper: %s: the armature file cannot be read", filePath.c_str());
        return;
    }
    // Listed before decoding, as decoding may register records under the path.
    _configFileList.push_back(filePath);
    // A document parsed ahead skips the parsing step but still passes the length of its byte order
    // mark, which error offsets need.
    const bool decoded = isXml ? addDataFromCache(file.content, context)
        : isBinary             ? addDataFromBinaryCache(file.content, context)
        : file.parsed          ? addDataFromJsonDocument(file.json, engine::JsonParser::byteOrderMarkLength(file.content), context)
                               : addDataFromJsonCache(file.content, context);
    if (!decoded) {
        // The decoding methods return false only before they register a first record, so taking
        // the path off the list is all there is to undo, and the file can be loaded again.
        removeConfigFile(filePath);
    }
}

bool DataReaderHelper::addDataFromCache(const std::string& fileContent, ArmatureFileContext& context)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(fileContent.data(), fileContent.size()) != tinyxml2::XML_SUCCESS) {
        engine::log("DataReaderHelper: %s: not valid XML: %s", context.fileName.c_str(), document.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr) {
        engine::log("DataReaderHelper: %s: the armature file has no root element", context.fileName.c_str());
        return false;
    }
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    ArmatureXmlDecoder decoder(context);
    // Read from the root before the decoder sees an armature or animation.
    decoder.decodeToolVersion(*root);
    // Armatures first: an animation reads the bone hierarchy of its armature.
    for (const tinyxml2::XMLElement* xml : childElements(*root, "armatures", "armature")) {
        // The result carries a reference that is given back after registration; a null result is
        // skipped and the loop goes on.
        if (ArmatureData* armatureData = decoder.decodeArmature(*xml)) {
            manager->addArmatureData(armatureData->name, armatureData, context.fileName);
            armatureData->release();
        }
    }
    for (const tinyxml2::XMLElement* xml : childElements(*root, "animations", "animation")) {
        if (AnimationData* animationData = decoder.decodeAnimation(*xml)) {
            manager->addAnimationData(animationData->name, animationData, context.fileName);
            animationData->release();
        }
    }
    for (const tinyxml2::XMLElement* xml : childElements(*root, "TextureAtlas", "SubTexture")) {
        TextureData* textureData = decoder.decodeTexture(*xml);
        manager->addTextureData(textureData->name, textureData, context.fileName);
        textureData->release();
    }
    return true;
}

bool DataReaderHelper::addDataFromJsonCache(const std::string& fileContent, ArmatureFileContext& context)
{
    const size_t start = engine::JsonParser::byteOrderMarkLength(fileContent);
    rapidjson::Document json;
    // A parse failure stays recorded in the document and is reported by addDataFromJsonDocument,
    // so both JSON routes share one check.
    engine::JsonParser::parse(json, fileContent.data() + start, fileContent.size() - start);
    return addDataFromJsonDocument(json, start, context);
}

bool DataReaderHelper::addDataFromJsonDocument(const rapidjson::Document& json, size_t markBytes,
    ArmatureFileContext& context)
{
    if (json.HasParseError()) {
        // The parser counts from behind the byte order mark. Adding its length gives the position
        // in the file: with a 3-byte mark, offset 10 is logged as 13.
        engine::log("DataReaderHelper: %s: not valid JSON at offset %zu: %s", context.fileName.c_str(),
            json.GetErrorOffset() + markBytes, rapidjson::GetParseError_En(json.GetParseError()));
        return false;
    }
    if (!json.IsObject()) {
        engine::log("DataReaderHelper: %s: the armature file is not a JSON object", context.fileName.c_str());
        return false;
    }

    DictionaryHelper* dic = DictionaryHelper::getInstance();
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    ArmatureJsonDecoder decoder(context);
    // Read ahead of the record arrays; a file without the member gets a scale of 1.
    context.contentScale = dic->getFloatValue(json, "content_scale", 1.0f);

    // A missing array counts as 0, so a file may hold just some of the three kinds of record.
    int count = dic->getArrayCount(json, "armature_data", 0);
    for (int i = 0; i < count; ++i) {
        if (ArmatureData* armatureData = decoder.decodeArmature(dic->getSubDictionary(json, "armature_data", i))) {
            manager->addArmatureData(armatureData->name, armatureData, context.fileName);
            armatureData->release();
        }
    }
    count = dic->getArrayCount(json, "animation_data", 0);
    for (int i = 0; i < count; ++i) {
        if (AnimationData* animationData = decoder.decodeAnimation(dic->getSubDictionary(json, "animation_data", i))) {
            manager->addAnimationData(animationData->name, animationData, context.fileName);
            animationData->release();
        }
    }
    count = dic->getArrayCount(json, "texture_data", 0);
    for (int i = 0; i < count; ++i) {
        if (TextureData* textureData = decoder.decodeTexture(dic->getSubDictionary(json, "texture_data", i))) {
            manager->addTextureData(textureData->name, textureData, context.fileName);
            textureData->release();
        }
    }
    // Depends on the manager's setting. The binary route does the same, while the XML route
    // registers no sprite sheets.
    if (manager->isAutoLoadSpriteFile()) {
        loadSpriteSheets(json, context);
    }
    return true;
}

bool DataReaderHelper::addDataFromBinaryCache(const std::string& fileContent, ArmatureFileContext& context)
{
    LayoutBinaryLoader loader;
    if (!loader.initWithBuffer(reinterpret_cast<const unsigned char*>(fileContent.data()), fileContent.size(),
            context.fileName)) {
        return false;
    }
    const LayoutBinaryNode& root = *loader.getRootNode();
    if (root.getType(loader) != LayoutBinaryNode::kObject) {
        engine::log("DataReaderHelper: %s: the armature file's root is not an object", context.fileName.c_str());
        return false;
    }
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    ArmatureBinaryDecoder decoder(context, loader);
    // Starts at 1 and is replaced if the pass below meets a "content_scale" member.
    context.contentScale = 1.0f;
    // Armatures first, whatever the member order: their version rules how the
    // animations' frames read, as in the JSON form.
    for (int i = 0; i < root.getChildNum(); ++i) {
        const LayoutBinaryNode& child = *root.getChild(loader, i);
        const std::string key = child.getName(loader);
        if (key == "content_scale") {
            context.contentScale = static_cast<float>(engine::utils::atof(child.getValue(loader)));
        }
        // The key test sits in the loop condition, so the children of other members are not
        // visited in this pass.
        for (int k = 0; k < child.getChildNum() && key == "armature_data"; ++k) {
            if (ArmatureData* armatureData = decoder.decodeArmature(*child.getChild(loader, k))) {
                manager->addArmatureData(armatureData->name, armatureData, context.fileName);
                armatureData->release();
            }
        }
    }
    // Second pass over the same members, now that the armatures are registered; keys other than
    // the two below are ignored.
    for (int i = 0; i < root.getChildNum(); ++i) {
        const LayoutBinaryNode& child = *root.getChild(loader, i);
        const std::string key = child.getName(loader);
        for (int k = 0; k < child.getChildNum(); ++k) {
            const LayoutBinaryNode& element = *child.getChild(loader, k);
            if (key == "animation_data") {
                AnimationData* animationData = decoder.decodeAnimation(element);
                manager->addAnimationData(animationData->name, animationData, context.fileName);
                animationData->release();
            } else if (key == "texture_data") {
                TextureData* textureData = decoder.decodeTexture(element);
                manager->addTextureData(textureData->name, textureData, context.fileName);
                textureData->release();
            }
        }
    }
    if (manager->isAutoLoadSpriteFile()) {
        loadSpriteSheets(loader, root, context);
    }
    return true;
}

void DataReaderHelper::removeConfigFile(const std::string& filePath)
{
    // Searches from the back and removes a single entry. A reverse iterator's base() lies one
    // element further on, hence the step with next: for the list a, b, a and the path a, it erases
    // index 2 and leaves a, b.
    const auto last = std::find(_configFileList.rbegin(), _configFileList.rend(), filePath);
    if (last != _configFileList.rend()) {
        _configFileList.erase(std::next(last).base());
    }
}

} // namespace editor
