#pragma once

#include <string>

#include <rapidjson/document.h>

#include "engine/core/Ref.h"
#include "engine/core/Size.h"

namespace engine {
namespace ui {
class Widget;
} // namespace ui
} // namespace engine

namespace editor {

class WidgetReaderProtocol;

// Builds the widget tree of one layout file; one object per load. The base holds what
// the builders of every file version and form share: making widgets and readers by
// name, the design size, and where a child goes in its parent.
class WidgetPropertiesReader : public engine::Ref {
public:
    ~WidgetPropertiesReader() override = default;

    // The root of the parsed file's tree, or null.
    virtual engine::ui::Widget* createWidget(const rapidjson::Value& document, const std::string& filePath,
        const std::string& fileName) = 0;
    // The widget of one tree node with its children, or null when its class cannot be made.
    virtual engine::ui::Widget* widgetFromJsonDictionary(const rapidjson::Value& node) = 0;
    virtual void applyReaderOptions(WidgetReaderProtocol* reader, engine::ui::Widget* widget,
        const rapidjson::Value& options) = 0;
    virtual void applyCustomOptions(const std::string& classType, engine::ui::Widget* widget,
        const rapidjson::Value& customOptions) = 0;

    // The widget class an editor class name stands for ("Panel" is "Layout", "Label" and
    // "TextArea" are "Text", ...); other names stand for themselves.
    static std::string getWidgetClassName(const std::string& editorClassName);
    // A new widget of the registered class, or null when the name makes no widget.
    static engine::ui::Widget* createWidgetByClassName(const std::string& className);
    // The reader registered under the name, or null when there is none (or the object
    // registered there is no reader).
    static WidgetReaderProtocol* createReaderByName(const std::string& readerName);

protected:
    // Where a child goes: a page view takes it as a page (a panel only), a list view as an
    // item, any other layout as it is; any other widget places it from its own anchor
    // point, percent position included.
    void addChildToParent(engine::ui::Widget* parent, engine::ui::Widget* child) const;

    // The file's design size when both sides are positive, else the window size.
    static engine::Size designSizeToStore(float designWidth, float designHeight);
    // A root of size (0, 0) takes the size the file was designed for.
    void fitEmptyRoot(engine::ui::Widget* root, float designWidth, float designHeight) const;

    std::string _filePath;
    std::string _fileName; // for log lines
};

} // namespace editor
