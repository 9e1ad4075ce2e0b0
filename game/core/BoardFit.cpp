/*
 * Records the heights and y positions of three groups of widgets, then sets the widgets from those
 * records for a given cut. remember has to run before cut, which otherwise loops over empty lists
 * and moves nothing.
 */
#include "game/core/BoardFit.h"

#include "engine/widgets/Widget.h"

std::vector<BoardFit::Place> BoardFit::placesOf(const std::vector<engine::ui::Widget*>& widgets)
{
    std::vector<Place> places;
    for (engine::ui::Widget* widget : widgets) {
        if (widget != nullptr) {
            places.push_back(Place{widget, widget->getPositionY(), widget->getContentSize().height});
        }
    }
    return places;
}

void BoardFit::remember(const std::vector<engine::ui::Widget*>& shrinking,
    const std::vector<engine::ui::Widget*>& top, const std::vector<engine::ui::Widget*>& bottom)
{
    if (_known) {
        return;
    }
    // Set even if the lists hold only nulls, so the first call is final whatever it found.
    _known = true;
    _shrinking = placesOf(shrinking);
    _top = placesOf(top);
    _bottom = placesOf(bottom);
}

void BoardFit::cut(float points) const
{
    for (const Place& place : _shrinking) {
        // Its middle stays where it was, whatever its anchor.
        const float anchorY = place.widget->getAnchorPoint().y;
        place.widget->setContentSize(engine::Size(place.widget->getContentSize().width, place.height - points));
        // With a cut of 40, y rises by 20 at anchor 0, stays at anchor 0.5 and falls by 20 at
        // anchor 1.
        place.widget->setPositionY(place.y + points * (0.5f - anchorY));
    }
    for (const Place& place : _top) {
        place.widget->setPositionY(place.y - points / 2.0f);
    }
    for (const Place& place : _bottom) {
        place.widget->setPositionY(place.y + points / 2.0f);
    }
}
