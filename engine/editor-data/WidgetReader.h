#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/Color3B.h"
#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/editor-data/JsonMembers.h"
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
// subclass whose setPropsFromJsonDictionary indexes the options once (JsonMembers) and
// applies setPropsFromJsonMembers, then its own keys, then setColorPropsFromJsonMembers;
// its .cpp registers it by name:
//   const engine::ObjectFactory::TypeEntry s_registration("ButtonReader", &SharedReader<ButtonReader>::create);
// Its setPropsFromBinary calls saveBasicProperties, then for each option node
// setBasicPropFromBinary, else setColorPropFromBinary, else its own keys, and ends with
// applyBasicProperties (around its deferred operations).
class WidgetReader : public engine::Ref, public WidgetReaderProtocol {
public:
    static WidgetReader* getInstance();
    static engine::Ref* createInstance();
    static void destroyInstance();

    WidgetReader();

    // Size, position, tag, action tag, touch, name, scale, rotation, visibility, z order
    // and layout parameter. Absent keys take their defaults.
    void setPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options) override;
    // Opacity, colour, anchor point and flips.
    virtual void setColorPropsFromJsonDictionary(engine::ui::Widget* widget, const rapidjson::Value& options);
    // The same two groups from options the caller has indexed: a per-class reader reads
    // the common keys, its own and the colour keys through one index.
    void setPropsFromJsonMembers(engine::ui::Widget* widget, const JsonMembers& options);
    void setColorPropsFromJsonMembers(engine::ui::Widget* widget, const JsonMembers& options);
    // The anchor point alone: a missing coordinate keeps the widget's, no key keeps both.
    void setAnchorPointOptions(engine::ui::Widget* widget, const JsonMembers& options);

    // The name of a resource entry's image: kind 0 is a file beside the layout file being
    // loaded, kind 1 a sprite-frame name; an absent name or another kind gives "".
    std::string resolveResourcePath(const rapidjson::Value& entry, const char* key, int resourceType) const;

    // The common options of a binary layout: size, position and their modes, tag, action
    // tag, touch, name, scale, rotation, visibility, z order and layout parameter. Colour,
    // opacity, anchor point, flips and "adaptScreen" are the per-class readers' keys.
    void setPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options) override;
    // Key and value text of one option node, and the node (for resource entries).
    using BinaryOptionHandler = std::function<void(const std::string& key, const char* value,
        const LayoutBinaryNode& option)>;
    // The walk of a per-class reader: each option node goes to the common keys, then the
    // colour keys, then the reader's own handler.
    void walkBinaryOptions(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options, const BinaryOptionHandler& ownKeys);
    // "adaptScreen" into the working values: the closing step then takes the window size.
    void setAdaptScreenFromBinary(const LayoutBinaryLoader& loader, const LayoutBinaryNode& option);
    // Both groups of keys and "adaptScreen": what a widget class without a reader of its
    // own gets.
    void setCommonPropsFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& options);
    // Starts a widget of the binary form: the working values from the widget, white, and
    // the JSON form's defaults for sizes, percentages and "adaptScreen".
    void saveBasicProperties(engine::ui::Widget* widget);
    // Ends it: percentages, size (the window's when adapting to the screen), colour,
    // opacity, position and anchor point from the working values.
    void applyBasicProperties(engine::ui::Widget* widget);
    // One option node of the common keys; false when its name is none of them.
    bool setBasicPropFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& option);
    // One option node of opacity, colour, anchor point or flips (into the working values,
    // flips at once); false when its name is none of them.
    bool setColorPropFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& option);
    // The name in a binary resource entry (its first child's value): as the JSON form, and
    // a name of two characters or fewer is no name.
    std::string resolveResourcePath(const LayoutBinaryLoader& loader, const LayoutBinaryNode& entry,
        int resourceType) const;

    // How option texts of the binary form become values.
    std::function<int(const char*)> parseIntValue;
    std::function<bool(const char*)> parseBoolValue;
    std::function<float(const char*)> parseFloatValue;

    // JSON colour components are ints of which only the low byte counts.
    static engine::Color3B jsonColor(const rapidjson::Value& options, const char* keyR, const char* keyG,
        const char* keyB, const engine::Color3B& defaults);
    static engine::Color3B jsonColor(const JsonMembers& options, const char* keyR, const char* keyG, const char* keyB,
        const engine::Color3B& defaults);
    // Layout files store bytes as ints: only the low 8 bits count.
    static uint8_t lowByte(int value);
    // A number read as a float and cut to an int, held within int's range.
    static int truncatedInt(float value);

protected:
    // Working values of the binary form, set afresh for every widget.
    engine::Vec2 _sizePercent;
    engine::Vec2 _positionPercent;
    float _width = 0.0f;
    float _height = 0.0f;
    engine::Color3B _color;
    uint8_t _opacity = 255;
    engine::Vec2 _position;
    bool _isAdaptScreen = false;
    engine::Vec2 _anchorPoint;

    // What a resource entry names: a widget's load operations take both and ignore an
    // empty name.
    struct ResourceEntry {
        std::string name;
        engine::ui::Widget::TextureResType type = engine::ui::Widget::TextureResType::LOCAL_FILE;
    };
    // The JSON entry options[key] ({"resourceType", "path"}); a missing entry names nothing.
    ResourceEntry jsonResourceEntry(const JsonMembers& options, const char* key) const;
    // Gives the widget's load operation what the JSON entry options[key] names.
    template <class W>
    void loadJsonEntry(W* widget, void (W::*load)(const std::string&, engine::ui::Widget::TextureResType),
        const JsonMembers& options, const char* key) const
    {
        const ResourceEntry entry = jsonResourceEntry(options, key);
        (widget->*load)(entry.name, entry.type);
    }
    // The binary entry node: its first child's value is the path, its third the kind; an
    // entry with fewer children names nothing.
    ResourceEntry binaryResourceEntry(const LayoutBinaryLoader& loader, const LayoutBinaryNode& entry) const;
    template <class W>
    void loadBinaryEntry(W* widget, void (W::*load)(const std::string&, engine::ui::Widget::TextureResType),
        const LayoutBinaryLoader& loader, const LayoutBinaryNode& entry) const
    {
        const ResourceEntry resource = binaryResourceEntry(loader, entry);
        (widget->*load)(resource.name, resource.type);
    }
    // One of "capInsetsX", "capInsetsY", "capInsetsWidth", "capInsetsHeight" into the
    // insets; false for another key.
    bool readBinaryCapInset(const std::string& key, const char* value, engine::Rect& insets) const;
    // The JSON entry's file beside the layout, for readers that take files only (char
    // maps, bitmap fonts): "" for another kind or no path.
    std::string jsonResourceFile(const JsonMembers& options, const char* key) const;

    // "capInsetsX", "capInsetsY", "capInsetsWidth", "capInsetsHeight"; absent ones give
    // (0, 0, 1, 1).
    static engine::Rect jsonCapInsets(const JsonMembers& options);
    // The font a layout names when it names none.
    static constexpr const char* kDefaultFontName = "微软雅黑";

private:
    // Kind 0: the file beside the layout; kind 1: the sprite-frame name; else "".
    static std::string resourcePathOfKind(const char* name, int resourceType);
    void setLayoutParameterFromBinary(engine::ui::Widget* widget, const LayoutBinaryLoader& loader,
        const LayoutBinaryNode& parameter);
    void setLayoutParameterOptions(engine::ui::Widget* widget, const rapidjson::Value& parameter);
};

} // namespace editor
