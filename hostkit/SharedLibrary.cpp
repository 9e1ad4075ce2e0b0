/*
 * Opens a library by name with dlopen, looks functions up in it and closes it, and logs the
 * loader's reason whenever opening or a lookup fails.
 */
#include "hostkit/SharedLibrary.h"

#include <dlfcn.h>

#include "hostkit/HostLog.h"

namespace hostkit {

SharedLibrary::SharedLibrary(const char* fileName)
    : _fileName(fileName)
{
    // Lazy binding: of a large library only the few functions called get resolved.
    _handle = dlopen(fileName, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (_handle == nullptr) {
        const char* reason = dlerror();
        hostkit::log("hostkit: cannot load %s: %s", fileName, reason != nullptr ? reason : "unknown error");
    }
}

SharedLibrary::~SharedLibrary()
{
    if (_handle != nullptr) {
        dlclose(_handle);
    }
}

void* SharedLibrary::symbol(const char* name) const
{
    if (_handle == nullptr) {
        return nullptr;
    }
    // Clears an older loader error, so that the reason logged below belongs to this lookup and not
    // to an earlier one.
    dlerror();
    void* found = dlsym(_handle, name);
    if (found == nullptr) {
        const char* reason = dlerror();
        hostkit::log("hostkit: %s has no function %s: %s", _fileName.c_str(), name,
            reason != nullptr ? reason : "null symbol");
    }
    return found;
}

} // namespace hostkit
