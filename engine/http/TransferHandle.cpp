/*
 * Builds one transfer's easy handle and header list and frees both on destruction.
 */
#include "engine/http/TransferHandle.h"

namespace engine {
namespace network {

TransferHandle::TransferHandle(const CurlLibrary& library, const std::vector<std::string>& headers)
    : _library(library)
    , _curl(library.easyInit())
{
    for (const std::string& line : headers) {
        curl_slist* appended = _library.slistAppend(_headers, line.c_str());
        // _headers is replaced only after a successful append, so a failed one leaves the earlier
        // lines for the destructor to free.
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
        _library.easyCleanup(_curl);
    }
    _library.slistFreeAll(_headers);
}

} // namespace network
} // namespace engine
