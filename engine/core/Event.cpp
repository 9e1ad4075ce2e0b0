/*
 * Builds the base event, whose type is fixed at construction.
 */
#include "engine/core/Event.h"

namespace engine {

Event::Event(Type type)
    : _type(type)
{
}

Event::~Event() = default;

} // namespace engine
