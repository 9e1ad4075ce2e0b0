/*
 * Binds the libsndfile functions once per process and hands the set out only when it is complete.
 */
#include "hostkit/SndfileLibrary.h"

namespace hostkit {

SndfileLibrary::SndfileLibrary()
    : _library(kFileName)
{
    _complete = bindAll();
}

bool SndfileLibrary::bindAll()
{
    const SharedLibrary& l = _library;
    // The chain stops at the first missing function, so later slots stay null.
    return l.bind(open, "sf_open") && l.bind(openVirtual, "sf_open_virtual") && l.bind(close, "sf_close")
        && l.bind(strerror, "sf_strerror") && l.bind(error, "sf_error") && l.bind(readfFloat, "sf_readf_float")
        && l.bind(seek, "sf_seek");
}

const SndfileLibrary* SndfileLibrary::get()
{
    static const SndfileLibrary library;
    return library._complete ? &library : nullptr;
}

} // namespace hostkit
