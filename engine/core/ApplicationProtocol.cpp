/*
 * Destroys the release pools after the derived application's destructor has run.
 */
#include "engine/core/ApplicationProtocol.h"

#include "engine/core/ReleasePoolStack.h"

namespace engine {

ApplicationProtocol::~ApplicationProtocol()
{
    ReleasePoolStack::destroyInstance();
}

} // namespace engine
