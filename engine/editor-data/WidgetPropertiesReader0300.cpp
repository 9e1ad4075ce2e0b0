#include "engine/editor-data/WidgetPropertiesReader0300.h"

#include <rapidjson/error/en.h>

#include "engine/core/Log.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/editor-data/WidgetReader.h"
#include "engine/widgets/Widget.h"

namespace editor {

namespace {

using engine::ui::Widget;

DictionaryHelper* dic()
{
    return DictionaryHelper::getInstance();
}

} // namespace

Widget* WidgetPropertiesReader0300::widgetFromJsonNode(const rapidjson::Value& node, int depth)
{
    const char* classType = classNameOf(node);
    if (classType == nullptr) {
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
