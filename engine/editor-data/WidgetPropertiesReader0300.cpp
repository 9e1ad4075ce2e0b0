#include "engine/editor-data/WidgetPropertiesReader0300.h"

#include <rapidjson/error/en.h>

#include "engine/core/Log.h"
#include "engine/editor-data/ActionManagerEx.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/editor-data/WidgetReader.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Widget.h"

namespace editor {

namespace {

using engine::ui::Widget;

DictionaryHelper* dic()
{
    return DictionaryHelper::getInstance();
}

} // namespace

Widget* WidgetPropertiesReader0300::createWidget(const rapidjson::Value& document, const std::string& filePath,
    const std::string& fileName)
{
    _filePath = filePath;
    _fileName = fileName;
    loadSpriteSheets(document);

    const float designWidth = dic()->getFloatValue(document, "designWidth");
    const float designHeight = dic()->getFloatValue(document, "designHeight");
    GUIReader::getInstance()->storeFileDesignSize(fileName.c_str(), designSizeToStore(designWidth, designHeight));

    const rapidjson::Value& tree = dic()->getSubDictionary(document, "widgetTree");
    if (!tree.IsObject()) {
        engine::log("GUIReader: %s: no \"widgetTree\" object", fileName.c_str());
        return nullptr;
    }
    Widget* root = widgetFromJsonDictionary(tree);
    if (root == nullptr) {
        engine::log("GUIReader: %s: the root widget could not be made", fileName.c_str());
        return nullptr;
    }
    fitEmptyRoot(root, designWidth, designHeight);
    // The file's UI animations bind to this tree by action tag ("animation" is null when absent).
    ActionManagerEx::getInstance()->initWithDictionary(fileName.c_str(),
        dic()->getSubDictionary(document, "animation"), root);
    return root;
}

void WidgetPropertiesReader0300::loadSpriteSheets(const rapidjson::Value& document) const
{
    const int count = dic()->getArrayCount(document, "textures");
    for (int i = 0; i < count; ++i) {
        const char* sheet = dic()->getStringValueFromArray(document, "textures", i, nullptr);
        if (sheet == nullptr || *sheet == '\0') {
            engine::log("GUIReader: %s: \"textures\" entry %d is no file name; skipped", _fileName.c_str(), i);
            continue;
        }
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(_filePath + sheet);
    }
}

Widget* WidgetPropertiesReader0300::widgetFromJsonDictionary(const rapidjson::Value& node)
{
    return widgetFromJsonNode(node, 0);
}

Widget* WidgetPropertiesReader0300::widgetFromJsonNode(const rapidjson::Value& node, int depth)
{
    const char* classType = dic()->getStringValue(node, "classname", nullptr);
    if (classType == nullptr) {
        engine::log("GUIReader: %s: a node without \"classname\" is skipped", _fileName.c_str());
        return nullptr;
    }
    const std::string className = getWidgetClassName(classType);
    Widget* widget = createWidgetByClassName(className);
    if (widget == nullptr) {
        engine::log("GUIReader: %s: class \"%s\" makes no widget; the node and its children are skipped",
            _fileName.c_str(), classType);
        return nullptr;
    }

    const rapidjson::Value& options = dic()->getSubDictionary(node, "options");
    if (WidgetReaderProtocol* reader = createReaderByName(className + "Reader")) {
        applyReaderOptions(reader, widget, options);
    } else {
        applyCustomClassOptions(classType, widget, options);
    }
    addChildren(widget, node, depth);
    return widget;
}

void WidgetPropertiesReader0300::addChildren(Widget* widget, const rapidjson::Value& node, int depth)
{
    const int count = dic()->getArrayCount(node, "children");
    if (count > 0 && depth + 1 >= kMaxTreeDepth) {
        engine::log("GUIReader: %s: widgets nested deeper than %d levels are skipped", _fileName.c_str(),
            kMaxTreeDepth);
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (Widget* child = widgetFromJsonNode(dic()->getSubDictionary(node, "children", i), depth + 1)) {
            addChildToParent(widget, child);
        }
    }
}

void WidgetPropertiesReader0300::applyReaderOptions(WidgetReaderProtocol* reader, Widget* widget,
    const rapidjson::Value& options)
{
    reader->setPropsFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0300::applyCustomClassOptions(const char* classType, Widget* widget,
    const rapidjson::Value& options)
{
    const std::string readerName = GUIReader::getReaderNameForClass(widget);
    if (WidgetReaderProtocol* reader = createReaderByName(readerName)) {
        applyReaderOptions(reader, widget, options);
    } else {
        applyCommonOptionsOnly(readerName, widget, options);
    }

    GUIReader* guiReader = GUIReader::getInstance();
    if (!guiReader->hasCustomParser(classType)) {
        return;
    }
    const char* text = dic()->getStringValue(options, "customProperty", nullptr);
    if (text == nullptr) {
        engine::log("GUIReader: %s: \"%s\" has no \"customProperty\"; its own options are not read",
            _fileName.c_str(), classType);
        return;
    }
    rapidjson::Document customOptions;
    customOptions.Parse<rapidjson::kParseIterativeFlag>(text);
    if (customOptions.HasParseError()) {
        engine::log("GUIReader: %s: the \"customProperty\" of \"%s\" is not valid JSON at offset %zu: %s",
            _fileName.c_str(), classType, customOptions.GetErrorOffset(),
            rapidjson::GetParseError_En(customOptions.GetParseError()));
        return;
    }
    applyCustomOptions(classType, widget, customOptions);
}

void WidgetPropertiesReader0300::applyCommonOptionsOnly(const std::string& readerName, Widget* widget,
    const rapidjson::Value& options)
{
    // Only while a widget class has no reader yet: it gets what every reader applies.
    if (_missingReadersLogged.insert(readerName).second) {
        engine::log("GUIReader: %s: no \"%s\"; its widgets get the common options only", _fileName.c_str(),
            readerName.c_str());
    }
    WidgetReader* reader = WidgetReader::getInstance();
    reader->setPropsFromJsonDictionary(widget, options);
    reader->setColorPropsFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0300::applyCustomOptions(const std::string& classType, Widget* widget,
    const rapidjson::Value& customOptions)
{
    GUIReader::getInstance()->callCustomParser(classType, widget, customOptions);
}

} // namespace editor
