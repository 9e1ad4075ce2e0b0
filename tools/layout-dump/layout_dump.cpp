// layout-dump: loads UI layout files headless through the engine's layout reader and
// prints one line per widget (class, name, tag, position, size, visible), then the
// problems met: a file that does not load, a log line written while it loaded (a
// missing picture, a class without a widget, a refused value), one name given to two
// children of a widget. Exits 0 when every file loaded without a problem, 1 otherwise, 2 on bad usage.
//
//   layout-dump BUNDLE_DIR [FILE...]
//
// FILEs are named inside BUNDLE_DIR; without any, every .ExportJson layout under it
// (armature files, which share the extension, are skipped).

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/Log.h"
#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/director/Director.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/Widget.h"
#include "game/core/CustomManage.h"
#include "hostkit/Bundle.h"
#include "hostkit/GLSurface.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string>& logLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void collectLogLine(const char* line)
{
    std::string text = line;
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    // A font name mapped to an installed font is how fonts work here, not a fault.
    if (text.find("is installed; drawing it with") == std::string::npos) {
        logLines().push_back(text);
    }
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Armature files share the extension; a file that is not even JSON counts as a broken
// layout.
bool isLayoutFile(const fs::path& path)
{
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(readFile(path).c_str());
    return document.HasParseError() || !document.IsObject() || !document.HasMember("armature_data");
}

std::vector<std::string> layoutsUnder(const fs::path& root)
{
    std::vector<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == ".ExportJson" && isLayoutFile(it->path())) {
            files.push_back(fs::relative(it->path(), root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class Dumper {
public:
    // Prints the widget and its children, depth first. Screens may reuse a name under
    // different parents (lookups start at the parent), never among siblings.
    void dump(const engine::ui::Widget* widget, int depth)
    {
        const engine::Vec2& position = widget->getPosition();
        const engine::Size& size = widget->getContentSize();
        std::printf("%*s%s \"%s\" tag=%d pos=%g,%g size=%gx%g visible=%d\n", depth * 2, "",
            widget->getDescription().c_str(), widget->getName().c_str(), widget->getTag(), position.x, position.y,
            size.width, size.height, widget->isVisible() ? 1 : 0);
        std::map<std::string, int> childNames;
        for (const engine::Node* child : widget->getChildren()) {
            const auto* childWidget = dynamic_cast<const engine::ui::Widget*>(child);
            if (childWidget == nullptr) {
                continue;
            }
            if (++childNames[childWidget->getName()] == 2) {
                _problems.push_back("the name \"" + childWidget->getName() + "\" is used more than once in \""
                    + widget->getName() + "\"");
            }
            dump(childWidget, depth + 1);
        }
    }
    std::vector<std::string>& problems() { return _problems; }

private:
    std::vector<std::string> _problems;
};

// Loads one layout and prints its tree and problems; false when it had any.
bool checkLayout(const std::string& file)
{
    std::printf("== %s\n", file.c_str());
    logLines().clear();
    engine::ui::Widget* root = editor::GUIReader::getInstance()->widgetFromJsonFile(file.c_str());
    Dumper dumper;
    if (root == nullptr) {
        dumper.problems().push_back("the file does not load");
    } else {
        dumper.dump(root, 1);
    }
    for (const std::string& line : logLines()) {
        dumper.problems().push_back(line);
    }
    for (const std::string& problem : dumper.problems()) {
        std::printf("  PROBLEM: %s\n", problem.c_str());
    }
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    return dumper.problems().empty();
}

// A Director drawing into a headless surface, as the game has one: textures load.
std::unique_ptr<hostkit::GLSurface> startEngine()
{
    std::unique_ptr<hostkit::GLSurface> surface = hostkit::createHeadlessSurface(hostkit::GLSurfaceConfig());
    if (surface == nullptr || !surface->makeCurrent()) {
        return nullptr;
    }
    engine::Director* director = engine::Director::getInstance();
    director->setWinSize(engine::Size(850.0f, 510.0f));
    engine::Configuration::getInstance()->gatherGPUInfo();
    director->getRenderer()->initGLView();
    director->setProjection(engine::Director::Projection::_2D);
    // The game's own widget classes.
    CustomManage::getInstance();
    return surface;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: layout-dump BUNDLE_DIR [FILE...]\n");
        return 2;
    }
    const fs::path bundle = argv[1];
    if (!fs::is_directory(bundle)) {
        std::fprintf(stderr, "layout-dump: %s is no folder\n", argv[1]);
        return 2;
    }
    hostkit::Bundle::setResourceRoot(bundle.string());
    std::vector<std::string> files(argv + 2, argv + argc);
    if (files.empty()) {
        files = layoutsUnder(bundle);
    }
    if (files.empty()) {
        std::fprintf(stderr, "layout-dump: no layout files under %s\n", argv[1]);
        return 1;
    }
    std::unique_ptr<hostkit::GLSurface> surface = startEngine();
    if (surface == nullptr) {
        std::fprintf(stderr, "layout-dump: no headless OpenGL ES 2 context\n");
        return 1;
    }
    engine::setLogSink(&collectLogLine);
    int failed = 0;
    for (const std::string& file : files) {
        failed += checkLayout(file) ? 0 : 1;
    }
    engine::setLogSink(nullptr);
    std::printf("%zu layouts, %d with problems\n", files.size(), failed);

    engine::Director::destroyInstance();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    surface.reset();
    hostkit::endHeadlessGL();
    return failed == 0 ? 0 : 1;
}
