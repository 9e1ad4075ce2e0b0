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

    // Shows the particle file filePathPrefix + "PlistFile"; options without it leave the
    // widget without particles.
    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options,
        const std::string& filePathPrefix);

private:
    CustomParticleWidgetReader() = default;
};
