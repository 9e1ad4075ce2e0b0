#pragma once

#include <curl/curl.h>

#include <string>
#include <vector>

#include "engine/http/CurlLibrary.h"

namespace engine {
namespace network {

// One libcurl transfer: the easy handle and the header list, released together
// whatever the outcome.
class TransferHandle {
public:
    TransferHandle(const CurlLibrary& library, const std::vector<std::string>& headers);
    ~TransferHandle();
    TransferHandle(const TransferHandle&) = delete;
    TransferHandle& operator=(const TransferHandle&) = delete;

    // False when libcurl could not make the handle or the header list.
    bool isValid() const { return _curl != nullptr && _headersValid; }
    const CurlLibrary& library() const { return _library; }
    CURL* curl() const { return _curl; }
    curl_slist* headers() const { return _headers; }

private:
    const CurlLibrary& _library;
    CURL* _curl;
    curl_slist* _headers = nullptr;
    bool _headersValid = true;
};

} // namespace network
} // namespace engine
