/*
 * Carries out one blocking HTTP exchange at a time over a single libcurl handle that lives as long
 * as the object. Each request sets the handle up afresh and gathers the answer through collect
 * into the caller's string, and only a 2xx status counts as success.
 */
#include "tests/sim/SimHttp.h"

#include <curl/curl.h>

namespace ledgersim {

namespace {

size_t collect(char* data, size_t size, size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

} // namespace

SimHttp::SimHttp()
    : _curl(curl_easy_init())
{
}

SimHttp::~SimHttp()
{
    curl_easy_cleanup(static_cast<CURL*>(_curl));
}

bool SimHttp::request(const std::string& url, const std::string* body, std::string& out)
{
    CURL* curl = static_cast<CURL*>(_curl);
    out.clear();
    // Options stay on a handle between transfers, so without this a GET after a POST would still
    // post, from a pointer to the old body.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    if (body != nullptr) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }
    // On false, out may still hold the body of an error answer.
    long code = 0;
    const bool done = curl_easy_perform(curl) == CURLE_OK
        && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code >= 200 && code < 300;
    return done;
}

} // namespace ledgersim
