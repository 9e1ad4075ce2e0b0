#pragma once

#include <string>

#include <rapidjson/document.h>

#include "engine/core/Ref.h"
#include "engine/editor-data/WidgetReaderProtocol.h"

namespace editor {

// The one shared object of a reader class: made on first use, kept for the process
// (destroy() is for tests). A reader registers `create` under its class name + "Reader".
template <class Reader>
struct SharedReader {
    static Reader* get()
    {
        if (instance == nullptr) {
            instance = new Reader();
        }
        return instance;
    }
    static engine::Ref* create() { return get(); }
    static void destroy()
    {
        if (instance != nullptr) {
            instance->release();
            instance = nullptr;
        }
    }

    static inline Reader* instance = nullptr;
};

// The options every widget of a layout file shares (size and position with their modes,
// tag, action tag, touch, name, scale, rotation, visibility, z order, layout parameter,
// opacity, colour, anchor point, flips). The generic reader, registered as
// "WidgetReader", and the base of the per-class readers. A per-class reader is a
// subclass whose setPropsFromJsonDictionary applies WidgetReader's, then its own keys,
// then setColorPropsFromJsonDictionary; its .cpp registers it by name:
//   const engine::ObjectFactory::TypeEntry s_registration("ButtonReader", &SharedReader<ButtonReader>::create);
class WidgetReader : public engine::Ref, public WidgetReaderProtocol {
public:
    static WidgetReader* getInstance();
    static engine::Ref* createInstance();
    static void destroyInstance();

    WidgetReader() = default;

    // Size, position, tag, action tag, touch, name, scale, rotation, visibility, z order
    // and layout parameter. Absent keys take their defaults.
    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) override;
    // Opacity, colour, anchor point and flips.
    virtual void setColorPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options);
    // The anchor point alone: a missing coordinate keeps the widget's, no key keeps both.
    void setAnchorPointOptions(engine::ui::Widget* widget, const rapidjson::Value& options);

    // The name of a resource entry's image: kind 0 is a file beside the layout file being
    // loaded, kind 1 a sprite-frame name; an absent name or another kind gives "".
    std::string resolveResourcePath(const rapidjson::Value& entry, const char* key, int resourceType) const;

private:
    void setLayoutParameterOptions(engine::ui::Widget* widget, const rapidjson::Value& parameter);
};

} // namespace editor
