/*
 * Builds widget trees from exported layouts, with a JSON path and a binary path that share their
 * helpers. For a node, the class name is mapped, the widget is made, and the options go to a
 * reader found by name; if there is none, to the reader of the widget's run-time class, or failing
 * that to WidgetReader's common setters. In the binary path the children are walked here too,
 * after their parent has its options, and a node that makes no widget drops its subtree but not
 * its siblings. _fileName and _filePath have to be set first, since log lines and sprite sheet
 * paths use them.
 */
#include "engine/editor-data/WidgetPropertiesReader0300.h"

#include <rapidjson/error/en.h>

#include <cstring>

#include "engine/core/JsonParser.h"
#include "engine/core/Log.h"
#include "engine/core/NumberUtils.h"
#include "engine/editor-data/ActionManagerEx.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/editor-data/LayoutBinaryLoader.h"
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

// Makes and fills one widget and leaves the node's children alone. Null means that the node has no
// class name or that its class made no widget.
Widget* WidgetPropertiesReader0300::widgetOfJsonNode(const rapidjson::Value& node)
{
    const char* classType = classNameOf(node);
    if (classType == nullptr) {
        return nullptr;
    }
    // The mapped name picks both the widget and its reader: a result of "Button" asks for
    // "ButtonReader". The unmapped classType is kept for custom parsers, which are looked up by
    // the name written in the file.
    const std::string className = getWidgetClassName(classType);
    Widget* widget = createNodeWidget(classType, className);
    if (widget == nullptr) {
        return nullptr;
    }

    const rapidjson::Value& options = dic()->getSubDictionary(node, "options");
    if (WidgetReaderProtocol* reader = createReaderByName(className + "Reader")) {
        applyReaderOptions(reader, widget, options);
    } else {
        applyCustomClassOptions(classType, widget, options);
    }
    return widget;
}

Widget* WidgetPropertiesReader0300::createNodeWidget(const char* classType, const std::string& className) const
{
    // Tested first because the message further down prints classType, which must not be null
    // there.
    if (classType == nullptr) {
        engine::log("GUIReader: %s: a node without \"classname\" is skipped", _fileName.c_str());
        return nullptr;
    }
    Widget* widget = createWidgetByClassName(className);
    if (widget == nullptr) {
        engine::log("GUIReader: %s: class \"%s\" makes no widget; the node and its children are skipped",
            _fileName.c_str(), classType);
    }
    return widget;
}

bool WidgetPropertiesReader0300::childrenAllowed(int depth) const
{
    // depth is the parent's, with the root at 0, so the test is about the level its children would
    // have. Were the limit 3, depths 0, 1 and 2 would be built, and a node at depth 2 would be
    // refused children because 2 + 1 < 3 is false.
    if (depth + 1 < kMaxTreeDepth) {
        return true;
    }
    engine::log("GUIReader: %s: widgets nested deeper than %d levels are skipped", _fileName.c_str(), kMaxTreeDepth);
    return false;
}

void WidgetPropertiesReader0300::applyReaderOptions(WidgetReaderProtocol* reader, Widget* widget,
    const rapidjson::Value& options)
{
    reader->setPropsFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0300::applyCustomClassOptions(const char* classType, Widget* widget,
    const rapidjson::Value& options)
{
    // The name now comes from the widget that was made, not from the file: a second chance after
    // className + "Reader" found nothing.
    const std::string readerName = GUIReader::getReaderNameForClass(widget);
    if (WidgetReaderProtocol* reader = createReaderByName(readerName)) {
        applyReaderOptions(reader, widget, options);
    } else {
        applyCommonOptionsOnly(readerName, widget, options);
    }

    // The custom parser runs last, on top of the options already set, so what it sets wins. It
    // also runs when just the common options could be applied.
    if (GUIReader::getInstance()->hasCustomParser(classType)) {
        applyCustomPropertyText(classType, widget, dic()->getStringValue(options, "customProperty", nullptr));
    }
}

// The property is JSON text held inside a string, so it needs a parse of its own. Missing or
// malformed text is logged and leaves the widget with the options it already has.
void WidgetPropertiesReader0300::applyCustomPropertyText(const char* classType, Widget* widget, const char* text)
{
    if (text == nullptr) {
        engine::log("GUIReader: %s: \"%s\" has no \"customProperty\"; its own options are not read",
            _fileName.c_str(), classType);
        return;
    }
    // The document dies when this method returns, so a custom parser has to copy whatever it wants
    // to keep.
    rapidjson::Document customOptions;
    engine::JsonParser::parse(customOptions, text, std::strlen(text));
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
    logMissingReader(readerName);
    WidgetReader* reader = WidgetReader::getInstance();
    // One index of the options serves both calls. Without the second call the widget would miss
    // its opacity, colour, anchor point and flips.
    const JsonMembers members(options);
    reader->setPropsFromJsonMembers(widget, members);
    reader->setColorPropsFromJsonMembers(widget, members);
}

// insert() reports true only for a name not yet in the set, so ten widgets of one class give one
// line. Nothing empties the set, so later files read by the same builder do not repeat it.
void WidgetPropertiesReader0300::logMissingReader(const std::string& readerName)
{
    // Only while a widget class has no reader yet: it gets what every reader applies.
    if (_missingReadersLogged.insert(readerName).second) {
        engine::log("GUIReader: %s: no \"%s\"; its widgets get the common options only", _fileName.c_str(),
            readerName.c_str());
    }
}

void WidgetPropertiesReader0300::applyCustomOptions(const std::string& classType, Widget* widget,
    const rapidjson::Value& customOptions)
{
    GUIReader::getInstance()->callCustomParser(classType, widget, customOptions);
}

namespace {

// The options of a node that has none: every key takes its default.
const LayoutBinaryNode kNoOptions;

// Keeps the trailing slash so that a name can be appended directly: "ui/menu.bin" gives "ui/", and
// "menu.bin" gives "".
std::string folderOf(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

} // namespace

// Reads the top-level nodes in one pass, in file order. When no root comes out, the sprite sheets
// and design size already stored stay stored.
Widget* WidgetPropertiesReader0300::createWidgetFromBinary(const LayoutBinaryLoader& loader,
    const LayoutBinaryNode& root, const std::string& fileName)
{
    _fileName = fileName;
    _filePath = folderOf(fileName);
    float designWidth = 0.0f;
    float designHeight = 0.0f;
    Widget* widget = nullptr;
    bool treeSeen = false;
    const LayoutBinaryNode* children = root.getChildArray(loader);
    for (int i = 0; i < root.getChildNum(); ++i) {
        const LayoutBinaryNode& child = children[i];
        const std::string key = child.getName(loader);
        if (key == "textures") {
            const LayoutBinaryNode* sheets = child.getChildArray(loader);
            for (int k = 0; k < child.getChildNum(); ++k) {
                const char* sheet = sheets[k].getValue(loader);
                // An empty name would join to the bare folder path, so this entry is skipped and
                // the rest still load.
                if (*sheet == '\0') {
                    engine::log("GUIReader: %s: \"textures\" entry %d is no file name; skipped", _fileName.c_str(), k);
                    continue;
                }
                engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(_filePath + sheet);
            }
        } else if (key == "designWidth") {
            designWidth = static_cast<float>(engine::utils::atof(child.getValue(loader)));
        } else if (key == "designHeight") {
            designHeight = static_cast<float>(engine::utils::atof(child.getValue(loader)));
        } else if (key == "widgetTree" && !treeSeen) {
            // Marked before the type test, so the first "widgetTree" is the one that counts: if it
            // is not an object, a later one is not tried and the result is null.
            treeSeen = true;
            // Stored before the tree is built, from the numbers read so far: "960" and "640" met
            // earlier give designSizeToStore(960, 640).
            GUIReader::getInstance()->storeFileDesignSize(fileName.c_str(),
                designSizeToStore(designWidth, designHeight));
            if (child.getType(loader) == LayoutBinaryNode::kObject) {
                widget = widgetFromBinary(loader, child);
            }
            if (widget != nullptr) {
                fitEmptyRoot(widget, designWidth, designHeight);
            }
        }
    }
    if (widget == nullptr) {
        engine::log("GUIReader: %s: no root widget could be made from \"widgetTree\"", fileName.c_str());
        return nullptr;
    }
    // Looked up after the loop, so "animation" may stand before or after the tree; initWithBinary
    // is given the finished root.
    if (const LayoutBinaryNode* animation = root.findChild(loader, "animation")) {
        ActionManagerEx::getInstance()->initWithBinary(fileName.c_str(), widget, loader, *animation);
    }
    return widget;
}

Widget* WidgetPropertiesReader0300::widgetFromBinary(const LayoutBinaryLoader& loader, const LayoutBinaryNode& node)
{
    return widgetFromBinaryNode(loader, node, 0);
}

Widget* WidgetPropertiesReader0300::widgetFromBinaryNode(const LayoutBinaryLoader& loader,
    const LayoutBinaryNode& node, int depth)
{
    const char* classType = nullptr;
    const LayoutBinaryNode* options = nullptr;
    const LayoutBinaryNode* childList = nullptr;
    const LayoutBinaryNode* children = node.getChildArray(loader);
    // The keys may come in any order, so all three are collected before anything is made. The
    // first of each counts, except that an empty "classname" is passed over and a later non-empty
    // one is still taken.
    for (int i = 0; i < node.getChildNum(); ++i) {
        const std::string key = children[i].getName(loader);
        if (key == "classname" && classType == nullptr && *children[i].getValue(loader) != '\0') {
            classType = children[i].getValue(loader);
        } else if (key == "options" && options == nullptr) {
            options = &children[i];
        } else if (key == "children" && childList == nullptr) {
            childList = &children[i];
        }
    }
    const std::string className = classType != nullptr ? getWidgetClassName(classType) : std::string();
    Widget* widget = createNodeWidget(classType, className);
    if (widget == nullptr) {
        return nullptr;
    }
    const LayoutBinaryNode& optionNode = options != nullptr ? *options : kNoOptions;
    if (WidgetReaderProtocol* reader = createReaderByName(className + "Reader")) {
        applyReaderOptionsFromBinary(reader, widget, loader, optionNode);
    } else {
        applyCustomClassOptionsFromBinary(classType, widget, loader, optionNode);
    }
    // Children come after the parent's options. WidgetReader gathers binary values in its own
    // members, so one widget must be finished before the next one starts, and parentOf sees the
    // parent with its options in place.
    if (childList != nullptr && childList->getType(loader) == LayoutBinaryNode::kArray) {
        addBinaryChildren(widget, loader, *childList, depth);
    }
    return widget;
}

void WidgetPropertiesReader0300::addBinaryChildren(Widget* widget, const LayoutBinaryLoader& loader,
    const LayoutBinaryNode& childList, int depth)
{
    // An empty list passes without a message. The depth is tested once per list, so a branch that
    // is too deep is logged per parent, not per child.
    if (childList.getChildNum() > 0 && !childrenAllowed(depth)) {
        return;
    }
    const LayoutBinaryNode* children = childList.getChildArray(loader);
    const Parent parent = childList.getChildNum() > 0 ? parentOf(widget) : Parent();
    for (int i = 0; i < childList.getChildNum(); ++i) {
        // Entries that are not objects are passed over silently; the remaining children keep their
        // order.
        if (children[i].getType(loader) != LayoutBinaryNode::kObject) {
            continue;
        }
        if (Widget* child = widgetFromBinaryNode(loader, children[i], depth + 1)) {
            placeChild(parent, child);
        }
    }
}

void WidgetPropertiesReader0300::applyCustomClassOptionsFromBinary(const char* classType, Widget* widget,
    const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    const std::string readerName = GUIReader::getReaderNameForClass(widget);
    if (WidgetReaderProtocol* reader = createReaderByName(readerName)) {
        applyReaderOptionsFromBinary(reader, widget, loader, options);
    } else {
        logMissingReader(readerName);
        // One call covers both the basic and the colour keys here, where the JSON path needs two.
        WidgetReader::getInstance()->setCommonPropsFromBinary(widget, loader, options);
    }
    if (GUIReader::getInstance()->hasCustomParser(classType)) {
        const LayoutBinaryNode* text = options.findChild(loader, "customProperty");
        // A lacking "customProperty" is passed on as null, which applyCustomPropertyText logs.
        applyCustomPropertyText(classType, widget, text != nullptr ? text->getValue(loader) : nullptr);
    }
}

} // namespace editor
