/*
 * Copies the body into the request and keeps the callback target retained until the destructor
 * releases it.
 */
#include "engine/http/HttpRequest.h"

namespace engine {
namespace network {

HttpRequest::~HttpRequest()
{
    if (_target != nullptr) {
        _target->release();
    }
}

void HttpRequest::setRequestData(const char* buffer, size_t length)
{
    // A null buffer empties the body, whatever length says.
    if (buffer == nullptr) {
        _requestData.clear();
        return;
    }
    _requestData.assign(buffer, buffer + length);
}

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector)
{
    assignRetained(_target, target);
    _selector = selector;
}

} // namespace network
} // namespace engine
