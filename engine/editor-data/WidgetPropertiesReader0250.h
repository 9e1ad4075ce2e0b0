#pragma once

#include <string>

#include "engine/core/Rect.h"
#include "engine/editor-data/WidgetPropertiesReader.h"
#include "engine/widgets/Widget.h"

namespace editor {

// The builder of layout files older than 0.2.5.0 (or without a version): a fixed list of
// the editor's class names of that time ("TextButton", "DragPanel", "Label",
// "TextArea", ...), each made directly and given its options by one setter of this
// class. No reader objects, no application classes, no placement rules: a child is
// added to its parent as it stands.
class WidgetPropertiesReader0250 : public WidgetPropertiesReader {
public:
    // Files of this age have no per-class readers and no classes of the application.
    void applyReaderOptions(WidgetReaderProtocol* reader, engine::ui::Widget* widget,
        const rapidjson::Value& options) override;
    void applyCustomOptions(const std::string& classType, engine::ui::Widget* widget,
        const rapidjson::Value& customOptions) override;

    // Size, tag, action tag, touch, name, position, scale, rotation, visibility, z order.
    virtual void setWidgetOptions(engine::ui::Widget* widget, const rapidjson::Value& options);
    // Opacity, colour, anchor point and flips.
    virtual void setWidgetColorOptions(engine::ui::Widget* widget, const rapidjson::Value& options);

    // One per class: the widget options, the class's own keys, the colour options.
    virtual void setButtonOptions(engine::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setCheckBoxOptions(engine::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setImageViewOptions(engine::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelOptions(engine::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelAtlasOptions(engine::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelBMFontOptions(engine::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLoadingBarOptions(engine::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setSliderOptions(engine::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setTextFieldOptions(engine::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPanelOptions(engine::ui::Widget* widget, const rapidjson::Value& options);
    // The panel's options first (so the colour options come twice).
    virtual void setScrollViewOptions(engine::ui::Widget* widget, const rapidjson::Value& options);

protected:
    // Null for a class this age of file does not know; its children go with it.
    engine::ui::Widget* widgetOfJsonNode(const rapidjson::Value& node) override;
    // Added as it stands, whatever the parent.
    void placeChild(const Parent& parent, engine::ui::Widget* child) override;

private:
    // The image named under the key: a sprite frame named as written when the options
    // say "useMergedTexture", else a file beside the layout file; "" when the key is
    // absent or empty (the widgets then keep what they show).
    std::string imagePath(const rapidjson::Value& options, const char* key) const;
    static engine::ui::Widget::TextureResType imageType(const rapidjson::Value& options);
    static engine::Rect capInsets(const rapidjson::Value& options);
};

} // namespace editor
