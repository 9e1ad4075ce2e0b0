/*
 * Keeps list rows across rebuilds by using child tags as row numbers. A rebuild calls reset once,
 * which numbers the templates and hides the rows, and then at for each row wanted, which shows the
 * row with that tag or clones one.
 */
#include "game/core/ClonedRows.h"

#include "engine/core/Log.h"
#include "engine/widgets/Widget.h"

void ClonedRows::reset(engine::Node* view, std::initializer_list<const char*> models)
{
    if (view == nullptr) {
        return;
    }
    int tag = 0;
    for (const char* model : models) {
        if (engine::Node* row = view->getChildByName(model)) {
            row->setTag(tag);
        }
        ++tag;
    }
    // Ends at the first number without a child: with rows 0 to 4 it stops at 5. Rows therefore
    // have to be asked for in order from 0, or a gap would end the walk early.
    for (tag = 0;; ++tag) {
        engine::Node* row = view->getChildByTag(tag);
        if (row == nullptr) {
            break;
        }
        row->setVisible(false);
    }
}

engine::ui::Widget* ClonedRows::at(engine::Node* view, const char* model, size_t i, const char* screen)
{
    if (view == nullptr) {
        return nullptr;
    }
    const int tag = static_cast<int>(i);
    auto* row = dynamic_cast<engine::ui::Widget*>(view->getChildByTag(tag));
    if (row == nullptr) {
        auto* first = dynamic_cast<engine::ui::Widget*>(view->getChildByName(model));
        if (first == nullptr) {
            engine::log("%s: its layout has no row %s", screen, model);
            return nullptr;
        }
        row = first->clone();
        row->setTag(tag);
        view->addChild(row);
    }
    row->setVisible(true);
    return row;
}
