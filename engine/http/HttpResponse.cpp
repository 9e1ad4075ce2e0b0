/*
 * The constructor's retain and the destructor's release pair up around the same null test, so a
 * null request costs neither.
 */
#include "engine/http/HttpResponse.h"

#include "engine/http/HttpRequest.h"

namespace engine {
namespace network {

HttpResponse::HttpResponse(HttpRequest* request)
    : _httpRequest(request)
{
    if (_httpRequest != nullptr) {
        _httpRequest->retain();
    }
}

HttpResponse::~HttpResponse()
{
    if (_httpRequest != nullptr) {
        _httpRequest->release();
    }
}

} // namespace network
} // namespace engine
