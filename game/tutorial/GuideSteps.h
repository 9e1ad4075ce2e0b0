#pragma once

#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"
#include "engine/widgets/Widget.h"
#include "game/core/RootLayer.h"
#include "game/tutorial/GuideManage.h"

namespace engine {
class Node;
} // namespace engine

// What every guide file shares: the step's line, the screens and widgets a step looks up
// (each miss logged with the guide and its step), and lifting a copy of a widget above
// the mask.
class GuideSteps {
public:
    GuideSteps() = delete;

    // The step's line in the form its row is shown (GuideForms), with the tap-anywhere
    // hint or without; the offset moves a line of one, two or three pieces from the
    // dialogue's place. A step without a form hides the dialogue (logged).
    static void say(GuideManage* guide, bool hint, const engine::Vec2& offset = engine::Vec2::ZERO);
    // The same with the row of another guide and step (the offline garden's notice).
    static void sayRow(GuideManage* guide, int rowGuide, int rowStep, bool hint,
        const engine::Vec2& offset = engine::Vec2::ZERO);

    static engine::Rect taller(engine::Rect box, float by)
    {
        box.size.height += by;
        return box;
    }

    // "<file>: guide <id> step <n> finds no <what>".
    static void logMissing(const GuideManage* guide, const char* file, const std::string& what);

    // A screen of the root layer as its class; null (logged) when it is not there.
    template <class Screen>
    static Screen* screen(const GuideManage* guide, RootLayer::Screen which, const char* file, const char* what)
    {
        RootLayer* root = guide->getGameScene();
        auto* found = root != nullptr ? dynamic_cast<Screen*>(root->screen(which)) : nullptr;
        if (found == nullptr) {
            logMissing(guide, file, what);
        }
        return found;
    }

    // The widget `name` below scope, inside the widget `under` when one is named; null
    // (logged) when either is missing.
    static engine::ui::Widget* widgetIn(const GuideManage* guide, engine::Node* scope, const char* under,
        const std::string& name, const char* file);

    // A deaf, shown copy of the widget as the guide's highlight above the mask, where the
    // widget is on screen and, when scaled, as large as it is drawn; null (logged) when
    // there is no widget or no guide layer.
    static engine::ui::Widget* liftCopy(GuideManage* guide, engine::ui::Widget* widget, int z, bool scaled,
        const char* file);
};
