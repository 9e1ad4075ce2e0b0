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

protected:
    engine::ui::Widget* widgetFromJsonNode(const rapidjson::Value& node, int depth) override;

private:
    // A class without a reader of its own: the reader of its run-time class, then the
    // application's parser of its "customProperty".
    void applyCustomClassOptions(const char* classType, engine::ui::Widget* widget, const rapidjson::Value& options);
    void applyCommonOptionsOnly(const std::string& readerName, engine::ui::Widget* widget,
        const rapidjson::Value& options);

    std::set<std::string> _missingReadersLogged;
};

} // namespace editor
