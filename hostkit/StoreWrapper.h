#pragma once

#include <map>
#include <string>

namespace hostkit {

// The store channel's SDK wrapper, which the shell finds by its class name and tells
// of the launch, of opened URLs and of orientation queries. No store runs here: the
// one wrapper, named kClassName, accepts the three messages and does nothing; any
// other name finds nothing, and the shell's sends then do nothing either.
class StoreWrapper {
public:
    static constexpr const char* kClassName = "StoreWrapper";

    // Null for a name that no wrapper has.
    static StoreWrapper* classNamed(const std::string& name);

    // The launch dictionary ("application" and whatever the platform adds).
    void applicationDidFinishLaunching(const std::map<std::string, const void*>& options) const;
    void handleOpenURL(const std::string& url) const;
    void supportedInterfaceOrientations(const void* application, const void* window) const;
};

} // namespace hostkit
