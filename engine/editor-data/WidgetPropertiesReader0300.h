#pragma once

#include <set>
#include <string>

#include "engine/editor-data/WidgetPropertiesReader.h"

namespace editor {

// The builder of layout files of version 0.2.5.0 and later: every node's options go to
// the reader registered as its class name + "Reader"; classes of the application go
// through the generic reader and their own parser.
class WidgetPropertiesReader0300 : public WidgetPropertiesReader {
public:
    void applyReaderOptions(WidgetReaderProtocol* reader, engine::ui::Widget* widget,
        const rapidjson::Value& options) override;
    void applyCustomOptions(const std::string& classType, engine::ui::Widget* widget,
        const rapidjson::Value& customOptions) override;

    // The binary form takes the same steps. "textures" and the design size must come
    // before "widgetTree"; sprite sheets are named from the file's folder, as in JSON.
    engine::ui::Widget* createWidgetFromBinary(const LayoutBinaryLoader& loader, const LayoutBinaryNode& root,
        const std::string& fileName) override;
    engine::ui::Widget* widgetFromBinary(const LayoutBinaryLoader& loader, const LayoutBinaryNode& node) override;

protected:
    engine::ui::Widget* widgetOfJsonNode(const rapidjson::Value& node) override;

private:
    engine::ui::Widget* widgetFromBinaryNode(const LayoutBinaryLoader& loader, const LayoutBinaryNode& node, int depth);
    void addBinaryChildren(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& children, int depth);
    void applyCustomClassOptionsFromBinary(const char* classType, engine::ui::Widget* widget,
        const LayoutBinaryLoader& loader, const LayoutBinaryNode& options);
    // The application's parser of a custom class, given its "customProperty" text (null
    // when the options lack it).
    void applyCustomPropertyText(const char* classType, engine::ui::Widget* widget, const char* text);
    void logMissingReader(const std::string& readerName);
    // The widget of a node's class (null, logged, without a class or when it makes none).
    engine::ui::Widget* createNodeWidget(const char* classType, const std::string& className) const;
    // Whether a node's children may still be built; logs when they are too deep.
    bool childrenAllowed(int depth) const;
    // A class without a reader of its own: the reader of its run-time class, then the
    // application's parser of its "customProperty".
    void applyCustomClassOptions(const char* classType, engine::ui::Widget* widget, const rapidjson::Value& options);
    void applyCommonOptionsOnly(const std::string& readerName, engine::ui::Widget* widget,
        const rapidjson::Value& options);

    std::set<std::string> _missingReadersLogged;
};

} // namespace editor
