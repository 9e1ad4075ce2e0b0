#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
namespace network {

class HttpClient;
class HttpResponse;

// Older callback form: a method of a Ref called with the client and the response.
using SEL_HttpResponse = void (Ref::*)(HttpClient* client, HttpResponse* response);
using ccHttpRequestCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

// One HTTP request as the caller fills it; HttpClient::send queues it.
class HttpRequest : public Ref {
public:
    enum class Type {
        GET = 0,
        POST = 1,
        PUT = 2,
        DELETE = 3,
        UNKNOWN = 4,
    };

    HttpRequest() = default;
    ~HttpRequest() override;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

    // The body of POST and PUT requests (copied).
    void setRequestData(const char* buffer, size_t length);
    const char* getRequestData() const { return _requestData.data(); }
    size_t getRequestDataSize() const { return _requestData.size(); }
    const std::vector<char>& getRequestDataVector() const { return _requestData; }

    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }

    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    // The target is retained until the request goes or the callback is replaced, so a
    // response can never reach a freed object.
    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    void setResponseCallback(const ccHttpRequestCallback& callback) { _callback = callback; }
    Ref* getTarget() const { return _target; }
    SEL_HttpResponse getSelector() const { return _selector; }
    const ccHttpRequestCallback& getCallback() const { return _callback; }

    // Complete header lines ("Name: value").
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

private:
    Type _requestType = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    Ref* _target = nullptr;
    SEL_HttpResponse _selector = nullptr;
    ccHttpRequestCallback _callback;
    void* _userData = nullptr;
    std::vector<std::string> _headers;
};

} // namespace network
} // namespace engine
