/*
 * Parses the input as JSON and, if that works, gives it to the shared action manager together with
 * a root widget and three tagged children. Two animation names are looked up and played while the
 * shared Director's scheduler is stepped by hand. Teardown runs in a fixed order, because the
 * manager, the scheduler and the release pool are process-wide and outlive one input.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/ReleasePool.h"
#include "engine/core/ReleasePoolStack.h"
#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/editor-data/ActionManagerEx.h"
#include "engine/widgets/Widget.h"

// Any bytes as the "animation" object of a layout file, bound to a small widget tree,
// then played, posed and run for a few frames.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rapidjson::Document document;
    // The string copy supplies the terminating zero that the raw bytes lack. Parsing ends at the
    // first zero byte, so anything after it is ignored.
    document.Parse(std::string(reinterpret_cast<const char*>(data), size).c_str());
    if (document.HasParseError()) {
        return 0;
    }
    engine::ui::Widget* root = engine::ui::Widget::create();
    for (int tag = 1; tag <= 3; ++tag) {
        engine::ui::Widget* child = engine::ui::Widget::create();
        child->setActionTag(tag);
        root->addChild(child);
    }
    root->onEnter();
    editor::ActionManagerEx* manager = editor::ActionManagerEx::getInstance();
    manager->initWithDictionary("fuzz.ExportJson", document, root);
    for (const char* name : {"", "Animation0"}) {
        if (editor::ActionObject* action = manager->getActionByName("fuzz.ExportJson", name)) {
            action->updateToFrameByTime(0.5f);
            action->play();
        }
    }
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    for (int frame = 0; frame < 4; ++frame) {
        scheduler->update(0.25f);
    }
    root->onExit();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear(); // the tree goes first
    // The manager still exists here although the tree has been let go, so this step covers an
    // action that outlasts its widgets.
    scheduler->update(0.25f);
    editor::ActionManagerEx::destroyInstance();
    engine::ReleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
