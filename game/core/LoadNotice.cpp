/*
 * Shows or hides one line of text on an area and tells whether it is visible there. Both functions
 * find the line by kName among the area's children, so no pointer is kept and repeated calls share
 * one text widget.
 */
#include "game/core/LoadNotice.h"

#include "engine/core/Log.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Widget.h"
#include "game/core/GameTools.h"

namespace {

const engine::Color3B kColour(122, 68, 36);

} // namespace

void LoadNotice::show(engine::ui::Widget* area, bool shown)
{
    if (area == nullptr) {
        return;
    }
    auto* notice = dynamic_cast<engine::ui::Text*>(area->getChildByName(kName));
    if (notice == nullptr) {
        // Hiding a notice that was never made creates nothing.
        if (!shown) {
            return;
        }
        notice = engine::ui::Text::create(GameTools::word(kWord), "", kFontSize);
        if (notice == nullptr) {
            engine::log("LoadNotice: no text widget for %s", area->getName().c_str());
            return;
        }
        notice->setName(kName);
        notice->setColor(kColour);
        area->addChild(notice, kZOrder);
    }
    // Worked out on each call, so a notice made earlier follows an area resized since; 400 by 300
    // puts it at (200, 150).
    const engine::Size size = area->getContentSize();
    notice->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    notice->setVisible(shown);
}

bool LoadNotice::shownOn(const engine::ui::Widget* area)
{
    const engine::Node* notice = area != nullptr ? area->getChildByName(kName) : nullptr;
    return notice != nullptr && notice->isVisible();
}
