#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/editor-data/ActionManagerEx.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/editor-data/WidgetReader.h"
#include "engine/platform/FileUtils.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetSeek.h"
#include "hostkit/Bundle.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempDir.h"

namespace layouttest {

// A fresh Director (window 850 x 510), a resource folder of its own and a fresh layout
// reader and UI-animation store for every test.
class LayoutReaderFixture : public testsupport::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        hostkit::Bundle::setResourceRoot(_folder.path());
        engine::FileUtils::destroyInstance();
        editor::GUIReader::destroyInstance();
        editor::ActionManagerEx::destroyInstance();
    }

    void TearDown() override
    {
        editor::ActionManagerEx::destroyInstance();
        editor::GUIReader::destroyInstance();
        engine::FileUtils::destroyInstance();
        hostkit::Bundle::setResourceRoot("");
        SceneFixture::TearDown();
    }

    // Writes a file into the resource folder (its folders made).
    void writeFile(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = std::filesystem::path(_folder.path()) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }

    // Writes a layout file and loads it.
    engine::ui::Widget* load(const std::string& name, const std::string& text)
    {
        writeFile(name, text);
        return reader()->widgetFromJsonFile(name.c_str());
    }

    static editor::GUIReader* reader() { return editor::GUIReader::getInstance(); }

    static engine::ui::Widget* find(engine::ui::Widget* root, const std::string& name)
    {
        return engine::ui::WidgetSeek::findByName(root, name);
    }

private:
    testfiles::TempDir _folder;
};

// "w x h", for readable comparisons.
inline std::string sizeText(const engine::Size& size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// A layout file of the newer format around the tree (a JSON object); extra members go
// before "widgetTree".
inline std::string layoutFile(const std::string& tree, const std::string& extra = "",
    const std::string& version = "1.5.0.0")
{
    return R"({"version": ")" + version + R"(", "designWidth": 850, "designHeight": 510, )"
        + (extra.empty() ? "" : extra + ", ") + R"("widgetTree": )" + tree + "}";
}

// A tree node: class name, options (an object body) and children (an array body).
inline std::string node(const std::string& classname, const std::string& options, const std::string& children = "")
{
    return R"({"classname": ")" + classname + R"(", "options": {)" + options + R"(}, "children": [)" + children
        + "]}";
}

} // namespace layouttest
