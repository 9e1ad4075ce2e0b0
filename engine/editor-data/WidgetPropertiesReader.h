#pragma once

#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Ref.h"
#include "engine/core/Size.h"

namespace engine {
namespace ui {
class ListView;
class PageView;
class Widget;
} // namespace ui
} // namespace engine

namespace editor {

class LayoutBinaryLoader;
class LayoutBinaryNode;
class WidgetReaderProtocol;

// Builds the widget tree of one layout file; one object per load. The base holds what
// the builders of every file version and form share: making widgets and readers by
// name, the design size, and where a child goes in its parent.
class WidgetPropertiesReader : public engine::Ref {
public:
    // Deeper nodes are skipped (a real layout is a few levels deep; this keeps the
    // recursion and the tree's own teardown within the stack).
    static constexpr int kMaxTreeDepth = 64;

    ~WidgetPropertiesReader() override = default;

    // The root of the parsed file's tree, or null: the listed sprite sheets, the design
    // size, the root of "widgetTree" and its size, and the file's UI animations.
    virtual engine::ui::Widget* createWidget(const rapidjson::Value& document, const std::string& filePath,
        const std::string& fileName);
    // The widget of one tree node with its children, or null when its class cannot be made.
    virtual engine::ui::Widget* widgetFromJsonDictionary(const rapidjson::Value& node);
    virtual void applyReaderOptions(WidgetReaderProtocol* reader, engine::ui::Widget* widget,
        const rapidjson::Value& options) = 0;
    virtual void applyCustomOptions(const std::string& classType, engine::ui::Widget* widget,
        const rapidjson::Value& customOptions) = 0;

    // The binary form (a document the loader has taken): the root of the file's tree, the
    // widget of one node, and one node's options. A builder without the binary form logs
    // and builds nothing.
    virtual engine::ui::Widget* createWidgetFromBinary(const LayoutBinaryLoader& loader, const LayoutBinaryNode& root,
        const std::string& fileName);
    virtual engine::ui::Widget* widgetFromBinary(const LayoutBinaryLoader& loader, const LayoutBinaryNode& node);
    virtual void applyReaderOptionsFromBinary(WidgetReaderProtocol* reader, engine::ui::Widget* widget,
        const LayoutBinaryLoader& loader, const LayoutBinaryNode& options);

    // The widget class an editor class name stands for ("Panel" is "Layout", "Label" and
    // "TextArea" are "Text", ...); other names stand for themselves.
    static std::string getWidgetClassName(const std::string& editorClassName);
    // A new widget of the registered class, or null when the name makes no widget.
    static engine::ui::Widget* createWidgetByClassName(const std::string& className);
    // The reader registered under the name, or null when there is none (or the object
    // registered there is no reader).
    static WidgetReaderProtocol* createReaderByName(const std::string& readerName);

protected:
    // A widget as the parent of the children read into it, with what kind of container
    // it is found once rather than for each child.
    struct Parent {
        engine::ui::Widget* widget = nullptr;
        engine::ui::PageView* pageView = nullptr;
        engine::ui::ListView* listView = nullptr;
        bool isLayout = false;
    };
    static Parent parentOf(engine::ui::Widget* widget);

    // One node's widget with its options, made and read the builder's own way, without
    // its children; null when its class cannot be made.
    virtual engine::ui::Widget* widgetOfJsonNode(const rapidjson::Value& node) = 0;
    // One node at its depth in the tree (the root is at 0) with its children.
    engine::ui::Widget* widgetFromJsonNode(const rapidjson::Value& node, int depth);
    // Where a child read from the file goes (addChildToParent unless a builder says otherwise).
    virtual void placeChild(const Parent& parent, engine::ui::Widget* child);

    // The node's "classname", or null (logged) when it has none.
    const char* classNameOf(const rapidjson::Value& node) const;
    // Each element of the node's "children", built at the next depth and placed; a node
    // that gives no widget is skipped, and nothing deeper than kMaxTreeDepth is built. A
    // child is placed before its own children are built: a colour or opacity passed down
    // at placement then reaches the child alone, not again every node below it.
    void addChildren(engine::ui::Widget* widget, const rapidjson::Value& node, int depth);

    // Where a child goes: a page view takes it as a page (a panel only), a list view as an
    // item, any other layout as it is; any other widget places it from its own anchor
    // point, percent position included.
    void addChildToParent(const Parent& parent, engine::ui::Widget* child) const;

    // The file's design size when both sides are positive, else the window size.
    static engine::Size designSizeToStore(float designWidth, float designHeight);
    // A root of size (0, 0) takes the size the file was designed for.
    void fitEmptyRoot(engine::ui::Widget* root, float designWidth, float designHeight) const;
    void loadSpriteSheets(const rapidjson::Value& document) const;
    // The pictures the widgets take from files (resource kind 0) that exist, set to
    // decode in the load's image batch while the widgets are made; a widget that asks
    // for one waits for that picture only.
    void startPictureFiles(const rapidjson::Value& tree) const;
    // Adds the node's picture files and its children's to the list, once each.
    void collectPictureFiles(const rapidjson::Value& node, int depth, std::vector<std::string>& paths) const;

    std::string _filePath;
    std::string _fileName; // for log lines
};

} // namespace editor
