#include "game/core/ScreenLayout.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetSeek.h"

namespace {

engine::ui::Widget* readLayoutFile(const std::string& file)
{
    return editor::GUIReader::getInstance()->widgetFromJsonFile(file.c_str());
}

} // namespace

ScreenLayout::Loader& ScreenLayout::loader()
{
    static Loader current;
    return current;
}

engine::ui::Widget* ScreenLayout::load(const std::string& file)
{
    engine::ui::Widget* root = loader() ? loader()(file) : readLayoutFile(file);
    if (root == nullptr) {
        engine::log("layout %s: no widget tree, the screen shows without it", file.c_str());
    }
    return root;
}

engine::ui::Widget* ScreenLayout::attach(engine::Node* parent, const std::string& file, int tag)
{
    engine::ui::Widget* root = load(file);
    if (root != nullptr && parent != nullptr) {
        root->setTag(tag);
        parent->addChild(root);
    }
    return root;
}

void ScreenLayout::setLoader(Loader loader)
{
    ScreenLayout::loader() = std::move(loader);
}

engine::ui::Widget* ScreenLayout::find(engine::ui::Widget* root, const std::string& name, const char* screen)
{
    engine::ui::Widget* found = engine::ui::WidgetSeek::findByName(root, name);
    if (found == nullptr && root != nullptr) {
        engine::log("%s: its layout has no widget %s", screen != nullptr ? screen : "", name.c_str());
    }
    return found;
}
