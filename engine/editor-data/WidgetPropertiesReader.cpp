/*
 * Builds a widget tree from a parsed JSON layout. createWidget records the file's path and name,
 * starts picture decoding, loads the sprite sheets, builds the widgets from the root down, and
 * finally binds the file's animations to the root. The path and name stay in members that later
 * steps use for file paths and log messages, so they must be set before anything is built. A node
 * that cannot be made is left out together with its subtree. The binary entry points here log a
 * message and build nothing.
 */
#include "engine/editor-data/WidgetPropertiesReader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ObjectFactory.h"
#include "engine/director/Director.h"
#include "engine/editor-data/ActionManagerEx.h"
#include "engine/editor-data/DictionaryHelper.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/editor-data/WidgetReaderProtocol.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/Widget.h"

namespace editor {

namespace {

using engine::Size;
using engine::ui::Widget;

// The editor's older names for some classes.
const struct {
    const char* editorName;
    const char* className;
} kClassNames[] = {
    {"Panel", "Layout"},
    {"TextArea", "Text"},
    {"Label", "Text"},
    {"TextButton", "Button"},
    {"LabelAtlas", "TextAtlas"},
    {"LabelBMFont", "TextBMFont"},
};

DictionaryHelper* dic()
{
    return DictionaryHelper::getInstance();
}

// The texture cache's image batch for the length of one load.
class ImageBatch {
public:
    ImageBatch() { engine::TextureCache::getInstance()->beginImageBatch(); }
    // Runs on the early returns of createWidget as well, so a failed load does not leave the batch
    // open.
    ~ImageBatch() { engine::TextureCache::getInstance()->endImageBatch(); }
    // A copy would end the same batch twice.
    ImageBatch(const ImageBatch&) = delete;
    ImageBatch& operator=(const ImageBatch&) = delete;
};

} // namespace

// Maps "Panel" to "Layout", for example; a name outside the table, such as "Button", comes back
// unchanged.
std::string WidgetPropertiesReader::getWidgetClassName(const std::string& editorClassName)
{
    for (const auto& entry : kClassNames) {
        if (editorClassName == entry.editorName) {
            return entry.className;
        }
    }
    return editorClassName;
}

// Null when the factory makes nothing or makes something that is no widget, so callers have to
// check the result.
Widget* WidgetPropertiesReader::createWidgetByClassName(const std::string& className)
{
    // Whatever else the name makes is autoreleased and simply dropped.
    return dynamic_cast<Widget*>(engine::ObjectFactory::getInstance()->createObject(className));
}

WidgetReaderProtocol* WidgetPropertiesReader::createReaderByName(const std::string& readerName)
{
    return dynamic_cast<WidgetReaderProtocol*>(engine::ObjectFactory::getInstance()->createObject(readerName));
}

Widget* WidgetPropertiesReader::createWidget(const rapidjson::Value& document, const std::string& filePath,
    const std::string& fileName)
{
    _filePath = filePath;
    _fileName = fileName;
    // The pictures decode beside the sheets, and both beside the building of the tree;
    // the tree returned has every texture uploaded.
    const ImageBatch images;
    const rapidjson::Value& tree = dic()->getSubDictionary(document, "widgetTree");
    // Pictures are started before the sheets load, which gives them that time to decode as well.
    if (tree.IsObject()) {
        startPictureFiles(tree);
    }
    loadSpriteSheets(document);

    const float designWidth = dic()->getFloatValue(document, "designWidth");
    const float designHeight = dic()->getFloatValue(document, "designHeight");
    // Recorded before the tree is checked, so a file without a usable tree still has a design size
    // stored.
    GUIReader::getInstance()->storeFileDesignSize(fileName.c_str(), designSizeToStore(designWidth, designHeight));

    if (!tree.IsObject()) {
        engine::log("GUIReader: %s: no \"widgetTree\" object", fileName.c_str());
        return nullptr;
    }
    Widget* root = widgetFromJsonDictionary(tree);
    if (root == nullptr) {
        engine::log("GUIReader: %s: the root widget could not be made", fileName.c_str());
        return nullptr;
    }
    // Comes after the build, because a root that got a size from its own options must keep it.
    fitEmptyRoot(root, designWidth, designHeight);
    // The file's UI animations bind to this tree by action tag ("animation" is null when absent).
    ActionManagerEx::getInstance()->initWithDictionary(fileName.c_str(),
        dic()->getSubDictionary(document, "animation"), root);
    return root;
}

Widget* WidgetPropertiesReader::widgetFromJsonDictionary(const rapidjson::Value& node)
{
    return widgetFromJsonNode(node, 0);
}

// The root has depth 0. A null widget ends this branch, and its children are not looked at.
Widget* WidgetPropertiesReader::widgetFromJsonNode(const rapidjson::Value& node, int depth)
{
    Widget* widget = widgetOfJsonNode(node);
    if (widget != nullptr) {
        addChildren(widget, node, depth);
    }
    return widget;
}

// Logs a missing class name and returns null, leaving it to the caller to skip the node.
const char* WidgetPropertiesReader::classNameOf(const rapidjson::Value& node) const
{
    const char* classType = dic()->getStringValue(node, "classname", nullptr);
    if (classType == nullptr) {
        engine::log("GUIReader: %s: a node without \"classname\" is skipped", _fileName.c_str());
    }
    return classType;
}

void WidgetPropertiesReader::addChildren(Widget* widget, const rapidjson::Value& node, int depth)
{
    const int count = dic()->getArrayCount(node, "children");
    // Bounds the recursion on deeply nested data. If the limit were 3, depths 0, 1 and 2 would be
    // made, and a widget at depth 2 would keep its place but lose its children.
    if (count > 0 && depth + 1 >= kMaxTreeDepth) {
        engine::log("GUIReader: %s: widgets nested deeper than %d levels are skipped", _fileName.c_str(),
            kMaxTreeDepth);
        return;
    }
    const rapidjson::Value& children = dic()->getSubDictionary(node, "children");
    // The casts that classify the parent run once here and serve the whole list of children.
    const Parent parent = count > 0 ? parentOf(widget) : Parent();
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& childNode = dic()->getSubDictionary(children, i);
        // A child that could not be made is passed over, and its siblings still follow. One that
        // was made joins its parent before its own children are added.
        if (Widget* child = widgetOfJsonNode(childNode)) {
            placeChild(parent, child);
            addChildren(child, childNode, depth + 1);
        }
    }
}

void WidgetPropertiesReader::placeChild(const Parent& parent, Widget* child)
{
    addChildToParent(parent, child);
}

void WidgetPropertiesReader::startPictureFiles(const rapidjson::Value& tree) const
{
    std::vector<std::string> paths;
    collectPictureFiles(tree, 0, paths);
    // Handed over as one list, after the whole tree has been searched.
    engine::TextureCache::getInstance()->startImages(paths);
}

void WidgetPropertiesReader::collectPictureFiles(const rapidjson::Value& node, int depth,
    std::vector<std::string>& paths) const
{
    // The entries each class loads as textures; other entries (a bitmap font's file, a
    // panel's background image) may be no picture or go unused, and are left to their
    // widgets.
    struct PictureEntries {
        // Compared with the raw "classname" of the node, so the editor's name is needed here:
        // "LabelAtlas", not "TextAtlas".
        const char* className;
        // Slots a class does not need are null and are skipped in the loop below.
        const char* keys[3];
    };
    static const PictureEntries kPictureEntries[] = {
        {"ImageView", {"fileNameData", nullptr, nullptr}},
        {"Button", {"normalData", "pressedData", "disabledData"}},
        {"LoadingBar", {"textureData", nullptr, nullptr}},
        {"LabelAtlas", {"charMapFileData", nullptr, nullptr}},
    };
    const char* className = dic()->getStringValue(node, "classname", "");
    const rapidjson::Value& options = dic()->getSubDictionary(node, "options");
    for (const PictureEntries& entries : kPictureEntries) {
        if (std::strcmp(entries.className, className) != 0) {
            continue;
        }
        for (const char* key : entries.keys) {
            const rapidjson::Value& entry = dic()->getSubDictionary(options, key);
            const char* name = key != nullptr ? dic()->getStringValue(entry, "path", nullptr) : nullptr;
            // Takes only entries whose resourceType is 0; a missing type reads as -1 and is passed
            // over.
            if (name == nullptr || *name == '\0' || dic()->getIntValue(entry, "resourceType", -1) != 0) {
                continue;
            }
            // A missing file is left to its widget, which reports it once.
            std::string path = _filePath + name;
            // The list is searched first, so a picture shared by many widgets is looked up on disk
            // once if it exists and is started once.
            if (std::find(paths.begin(), paths.end(), path) == paths.end()
                && engine::FileUtils::getInstance()->isFileExist(path)) {
                paths.push_back(std::move(path));
            }
        }
    }
    // No deeper than the widgets themselves are made.
    const rapidjson::Value& children = dic()->getSubDictionary(node, "children");
    // The same depth rule as in addChildren, so no picture is started for a widget that would be
    // cut off.
    if (!children.IsArray() || depth + 1 >= kMaxTreeDepth) {
        return;
    }
    for (const rapidjson::Value& child : children.GetArray()) {
        collectPictureFiles(child, depth + 1, paths);
    }
}

// A bad entry is logged and left out without stopping the others. Names are appended directly to
// the file path, which must therefore end in its own separator.
void WidgetPropertiesReader::loadSpriteSheets(const rapidjson::Value& document) const
{
    const int count = dic()->getArrayCount(document, "textures");
    std::vector<std::string> sheets;
    for (int i = 0; i < count; ++i) {
        const char* sheet = dic()->getStringValueFromArray(document, "textures", i, nullptr);
        if (sheet == nullptr || *sheet == '\0') {
            engine::log("GUIReader: %s: \"textures\" entry %d is no file name; skipped", _fileName.c_str(), i);
            continue;
        }
        sheets.push_back(_filePath + sheet);
    }
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFiles(sheets);
    // Moves the list away, so it has to come after the sprite-frame cache has read it. An empty
    // list is stored too.
    GUIReader::getInstance()->storeFileSheets(_fileName, std::move(sheets));
}

WidgetPropertiesReader::Parent WidgetPropertiesReader::parentOf(Widget* widget)
{
    Parent parent;
    parent.widget = widget;
    parent.isLayout = dynamic_cast<engine::ui::Layout*>(widget) != nullptr;
    // Page and list views derive from Layout, so for other widgets the two further casts are
    // spared and the pointers keep their defaults.
    if (parent.isLayout) {
        parent.pageView = dynamic_cast<engine::ui::PageView*>(widget);
        parent.listView = dynamic_cast<engine::ui::ListView*>(widget);
    }
    return parent;
}

void WidgetPropertiesReader::addChildToParent(const Parent& into, Widget* child) const
{
    Widget* parent = into.widget;
    // Page and list views are layouts too: their cases come first.
    if (into.pageView != nullptr) {
        // A page has to be a layout; any other child is logged and not added.
        if (auto* page = dynamic_cast<engine::ui::Layout*>(child)) {
            into.pageView->addPage(page);
        } else {
            engine::log("GUIReader: %s: \"%s\" in page view \"%s\" is no panel, so no page; skipped",
                _fileName.c_str(), child->getName().c_str(), parent->getName().c_str());
        }
        return;
    }
    if (into.listView != nullptr) {
        into.listView->pushBackCustomItem(child);
        return;
    }
    // A plain layout takes the child with its position unchanged.
    if (into.isLayout) {
        parent->addChild(child);
        return;
    }
    // In other widgets the child's position counts from the parent's anchor point, so it is
    // shifted to count from the corner. For a 200 by 100 parent anchored at (0.5, 0.5), a child at
    // (10, -20) moves to (110, 30). A percent position shifts by the anchor fractions instead:
    // (0.1, 0.2) becomes (0.6, 0.7).
    if (child->getPositionType() == Widget::PositionType::PERCENT) {
        child->setPositionPercent(child->getPositionPercent() + parent->getAnchorPoint());
    }
    child->setPosition(child->getPosition() + parent->getAnchorPointInPoints());
    parent->addChild(child);
}

// The file name comes from the argument, because _fileName is set only by the JSON path of
// createWidget.
Widget* WidgetPropertiesReader::createWidgetFromBinary(const LayoutBinaryLoader& /*loader*/,
    const LayoutBinaryNode& /*root*/, const std::string& fileName)
{
    engine::log("GUIReader: %s: this layout version has no binary form; nothing is built", fileName.c_str());
    return nullptr;
}

Widget* WidgetPropertiesReader::widgetFromBinary(const LayoutBinaryLoader& /*loader*/, const LayoutBinaryNode& /*node*/)
{
    engine::log("GUIReader: %s: this layout version has no binary form; the node is skipped", _fileName.c_str());
    return nullptr;
}

// Hands the options straight to the reader, which must not be null.
void WidgetPropertiesReader::applyReaderOptionsFromBinary(WidgetReaderProtocol* reader, Widget* widget,
    const LayoutBinaryLoader& loader, const LayoutBinaryNode& options)
{
    reader->setPropsFromBinary(widget, loader, options);
}

Size WidgetPropertiesReader::designSizeToStore(float designWidth, float designHeight)
{
    // One usable side is not enough: a design size of (960, 0) stores the window size instead.
    if (designWidth > 0.0f && designHeight > 0.0f) {
        return Size(designWidth, designHeight);
    }
    return engine::Director::getInstance()->getWinSize();
}

void WidgetPropertiesReader::fitEmptyRoot(Widget* root, float designWidth, float designHeight) const
{
    const Size& size = root->getContentSize();
    // One side above the tolerance is enough for the root to count as sized and stay untouched.
    if (std::fabs(size.width) > FLT_EPSILON || std::fabs(size.height) > FLT_EPSILON) {
        return;
    }
    if (dynamic_cast<engine::ui::Layout*>(root) == nullptr) {
        engine::log("GUIReader: %s: the root has no size and is no panel; it keeps size (0, 0)", _fileName.c_str());
        return;
    }
    // A negative design side means nothing: it counts as none.
    root->setContentSize(Size(std::max(0.0f, designWidth), std::max(0.0f, designHeight)));
}

} // namespace editor
