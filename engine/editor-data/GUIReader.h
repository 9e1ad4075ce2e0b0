#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/ObjectFactory.h"
#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/core/Variant.h"

namespace engine {
namespace ui {
class Widget;
} // namespace ui
} // namespace engine

namespace editor {

// Reads UI layout files (".ExportJson") into widget trees and keeps the registry of the
// application's own widget classes. Main thread only.
class GUIReader : public engine::Ref {
public:
    // The operation of a custom class's reader object that applies the class's own
    // options: (class name as written in the file, the widget, the parsed "customProperty").
    using ParseSelector = void (engine::Ref::*)(const std::string& classType, engine::ui::Widget* widget,
        const rapidjson::Value& customOptions);

    static GUIReader* getInstance();
    // Tests start clean with it; the next getInstance builds a fresh reader.
    static void destroyInstance();

    // The root of the file's widget tree, autoreleased; null (with a log line naming the
    // file and the reason) when the file is missing, not JSON, without a "widgetTree",
    // or its root cannot be made.
    engine::ui::Widget* widgetFromJsonFile(const char* fileName);

    // Makes an application class known to the loader: its create function under the
    // class name in the object factory, and the object and operation that read its
    // "customProperty". A name registered before keeps its first entries.
    void registerTypeAndCallBack(const std::string& classType, engine::ObjectFactory::Instance createFunction,
        engine::Ref* object, ParseSelector selector);
    // Calls the operation registered for the class on its object; false when the class
    // has no object or no operation.
    bool callCustomParser(const std::string& classType, engine::ui::Widget* widget,
        const rapidjson::Value& customOptions) const;
    bool hasCustomParser(const std::string& classType) const;

    // "a.b.c.d" as a * 1000 + b * 100 + c * 10 + d; texts shorter than 7 characters give 0.
    static int getVersionInteger(const char* versionText);

    void storeFileDesignSize(const char* fileName, const engine::Size& size);
    // The sheets a load of the file listed (paths next to it, in order): the next load of
    // the file begins reading them at once instead of looking for them in its text.
    void storeFileSheets(const std::string& fileName, std::vector<std::string> sheets);
    // What the last load of the file stored; null for a file never loaded.
    const std::vector<std::string>* getFileSheets(const std::string& fileName) const;
    // What the last load of the file stored; (0, 0) for a file never loaded.
    engine::Size getFileDesignSize(const char* fileName) const;

    // The reader name for the widget's run-time class ("WidgetReader" for a class the
    // reader does not know, "" for no widget).
    static std::string getReaderNameForClass(const engine::ui::Widget* widget);

    // The directory of the file being loaded (of the last one after a load), with its "/".
    const std::string& getFilePath() const { return _filePath; }

private:
    GUIReader();
    ~GUIReader() override;

    engine::ui::Widget* loadFile(const std::string& fileName);
    // The sheets the layout's text names ahead of its tree, as paths next to the file.
    std::vector<std::string> sheetPathsOf(const char* text, size_t length) const;
    // The same, from the file's first bytes alone.
    std::vector<std::string> sheetPathsAtTopOf(const std::string& fileName) const;

    std::string _filePath;
    engine::VariantMap _fileDesignSizes;
    std::unordered_map<std::string, std::vector<std::string>> _fileSheets;
    std::map<std::string, engine::Ref*> _mapObject; // retained
    std::map<std::string, ParseSelector> _mapParseSelector;
    int _loadDepth = 0;
};

// Turns `&MyReader::setCustomProps` into a GUIReader::ParseSelector.
template <class T>
GUIReader::ParseSelector parseSelector(
    void (T::*method)(const std::string&, engine::ui::Widget*, const rapidjson::Value&))
{
    return static_cast<GUIReader::ParseSelector>(method);
}

} // namespace editor
