#pragma once

#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Color3B.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/editor-data/WidgetReaderProtocol.h"
#include "engine/widgets/Widget.h"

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

    // JSON colour components are ints of which only the low byte counts.
    static engine::Color3B jsonColor(const rapidjson::Value& options, const char* keyR, const char* keyG,
        const char* keyB, const engine::Color3B& defaults);
    // Layout files store bytes as ints: only the low 8 bits count.
    static uint8_t lowByte(int value);
    // A number read as a float and cut to an int, held within int's range.
    static int truncatedInt(float value);

protected:
    // What a resource entry names: a widget's load operations take both and ignore an
    // empty name.
    struct ResourceEntry {
        std::string name;
        engine::ui::Widget::TextureResType type = engine::ui::Widget::TextureResType::LOCAL_FILE;
    };
    // The JSON entry options[key] ({"resourceType", "path"}); a missing entry names nothing.
    ResourceEntry jsonResourceEntry(const rapidjson::Value& options, const char* key) const;
    // Gives the widget's load operation what the JSON entry options[key] names.
    template <class W>
    void loadJsonEntry(W* widget, void (W::*load)(const std::string&, engine::ui::Widget::TextureResType),
        const rapidjson::Value& options, const char* key) const
    {
        const ResourceEntry entry = jsonResourceEntry(options, key);
        (widget->*load)(entry.name, entry.type);
    }
    // The JSON entry's file beside the layout, for readers that take files only (char
    // maps, bitmap fonts): "" for another kind or no path.
    std::string jsonResourceFile(const rapidjson::Value& options, const char* key) const;

    // "capInsetsX", "capInsetsY", "capInsetsWidth", "capInsetsHeight"; absent ones give
    // (0, 0, 1, 1).
    static engine::Rect jsonCapInsets(const rapidjson::Value& options);
    // The font a layout names when it names none.
    static constexpr const char* kDefaultFontName = "微软雅黑";

private:
    void setLayoutParameterOptions(engine::ui::Widget* widget, const rapidjson::Value& parameter);
};

} // namespace editor
