#pragma once

#include <curl/curl.h>

#include "hostkit/SharedLibrary.h"

namespace engine {

// The libcurl functions the HTTP client and the form encoder use, loaded with the first
// request rather than at process start: libcurl links the TLS, name-lookup, compression
// and directory libraries, which an offline run never needs.
class CurlLibrary {
public:
    // Loads the library on the first call (from any thread); null when it cannot be
    // loaded or lacks a function (logged once).
    static const CurlLibrary* get();

    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_easy_escape) easyEscape = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;

    static constexpr const char* kFileName = "libcurl.so.4";

    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;

private:
    CurlLibrary();
    bool bindAll();

    hostkit::SharedLibrary _library;
    bool _complete = false;
};

} // namespace engine
