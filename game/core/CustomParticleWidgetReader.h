#pragma once

#include <string>

#include <rapidjson/document.h>

#include "engine/core/Ref.h"

namespace engine {
namespace ui {
class Widget;
} // namespace ui
} // namespace engine

// Fills a layout file's "CustomParticleWidget" from the widget's options: "PlistFile",
// a particle file named relative to the layout file.
class CustomParticleWidgetReader : public engine::Ref {
public:
    static CustomParticleWidgetReader* getInstance();
    static engine::Ref* createInstance() { return getInstance(); }

    ~CustomParticleWidgetReader() override = default;

    // The layout reader's callback for the class (editor::GUIReader::ParseSelector): shows
    // "PlistFile", a file named from the folder of the layout being loaded; options
    // without it leave the widget without particles.
    void setPropsFromJsonDictionary(const std::string& classType, engine::ui::Widget* widget,
        const rapidjson::Value& options);

private:
    CustomParticleWidgetReader() = default;
};
