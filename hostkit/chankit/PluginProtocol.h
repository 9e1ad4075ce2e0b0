#pragma once

#include <string>
#include <vector>

#include "hostkit/chankit/PluginParam.h"

namespace chankit::framework {

// What every plug-in of the kit answers: its name and the extra functions it has,
// called by name.
class PluginProtocol {
public:
    virtual ~PluginProtocol() = default;

    virtual std::string getPluginName() const = 0;
    // The plug-in has the named extra function.
    virtual bool isFunctionSupported(const std::string& name) const = 0;
    // Calls a named extra function; a name the plug-in lacks is logged and ignored.
    virtual void callFuncWithParam(const std::string& name, const std::vector<PluginParam>& params) = 0;
};

} // namespace chankit::framework
