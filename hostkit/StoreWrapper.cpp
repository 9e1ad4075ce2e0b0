/*
 * Answers one class name with a shared wrapper whose message handlers have empty bodies, and any
 * other name with null, comparing names exactly.
 */
#include "hostkit/StoreWrapper.h"

namespace hostkit {

StoreWrapper* StoreWrapper::classNamed(const std::string& name)
{
    static StoreWrapper wrapper;
    return name == kClassName ? &wrapper : nullptr;
}

void StoreWrapper::applicationDidFinishLaunching(const std::map<std::string, const void*>&) const {}

void StoreWrapper::handleOpenURL(const std::string&) const {}

void StoreWrapper::supportedInterfaceOrientations(const void*, const void*) const {}

} // namespace hostkit
