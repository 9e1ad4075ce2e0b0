/*
 * Binds libcurl's functions by name when the one shared table is built, and hands that table out
 * only if every name was found.
 */
#include "engine/http/CurlLibrary.h"

namespace engine {

CurlLibrary::CurlLibrary()
    : _library(kFileName)
{
    _complete = bindAll();
}

bool CurlLibrary::bindAll()
{
    const hostkit::SharedLibrary& l = _library;
    return l.bind(globalInit, "curl_global_init") && l.bind(easyInit, "curl_easy_init")
        && l.bind(easyCleanup, "curl_easy_cleanup") && l.bind(easySetopt, "curl_easy_setopt")
        && l.bind(easyPerform, "curl_easy_perform") && l.bind(easyGetinfo, "curl_easy_getinfo")
        && l.bind(easyStrerror, "curl_easy_strerror") && l.bind(easyEscape, "curl_easy_escape")
        && l.bind(free, "curl_free") && l.bind(slistAppend, "curl_slist_append")
        && l.bind(slistFreeAll, "curl_slist_free_all");
}

const CurlLibrary* CurlLibrary::get()
{
    // Built once even when threads race here. A failed load is kept as well, so later calls return
    // null without trying again.
    static const CurlLibrary library;
    return library._complete ? &library : nullptr;
}

} // namespace engine
