#include "engine/http/TransferHandle.h"

namespace engine {
namespace network {

TransferHandle::TransferHandle(const std::vector<std::string>& headers)
    : _curl(curl_easy_init())
{
    for (const std::string& line : headers) {
        curl_slist* appended = curl_slist_append(_headers, line.c_str());
        if (appended == nullptr) {
            _headersValid = false;
            break;
        }
        _headers = appended;
    }
}

TransferHandle::~TransferHandle()
{
    if (_curl != nullptr) {
        curl_easy_cleanup(_curl);
    }
    curl_slist_free_all(_headers);
}

} // namespace network
} // namespace engine
