#pragma once

#include <sndfile.h>

#include "hostkit/SharedLibrary.h"

namespace hostkit {

// The libsndfile functions the sound decoder uses, loaded with the first sound file
// rather than at process start (the library links a codec library per format).
class SndfileLibrary {
public:
    // Loads the library on the first call (from any thread); null when it cannot be
    // loaded or lacks a function (logged once).
    static const SndfileLibrary* get();

    decltype(&sf_open) open = nullptr;
    decltype(&sf_open_virtual) openVirtual = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_strerror) strerror = nullptr;
    decltype(&sf_error) error = nullptr;
    decltype(&sf_readf_float) readfFloat = nullptr;
    decltype(&sf_seek) seek = nullptr;

    static constexpr const char* kFileName = "libsndfile.so.1";

    SndfileLibrary(const SndfileLibrary&) = delete;
    SndfileLibrary& operator=(const SndfileLibrary&) = delete;

private:
    SndfileLibrary();
    bool bindAll();

    SharedLibrary _library;
    bool _complete = false;
};

} // namespace hostkit
