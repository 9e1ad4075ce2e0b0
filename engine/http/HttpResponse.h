#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
namespace network {

class HttpRequest;

// The answer to one request, handed to its callback on the main thread.
class HttpResponse : public Ref {
public:
    // Retains the request for the response's lifetime.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _httpRequest; }

    // True for a finished transfer with an HTTP status from 200 to 299.
    bool isSucceed() const { return _succeed; }
    void setSucceed(bool succeed) { _succeed = succeed; }

    std::vector<char>* getResponseData() { return &_responseData; }
    void setResponseData(std::vector<char>&& data) { _responseData = std::move(data); }
    // Status line and header lines as received.
    std::vector<char>* getResponseHeader() { return &_responseHeader; }
    void setResponseHeader(std::vector<char>&& header) { _responseHeader = std::move(header); }

    // The HTTP status; -1 when none was received.
    long getResponseCode() const { return _responseCode; }
    void setResponseCode(long code) { _responseCode = code; }

    // Why this request failed; empty on success and for a status outside 200-299.
    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }
    void setErrorBuffer(const std::string& error) { _errorBuffer = error; }

private:
    HttpRequest* _httpRequest;
    bool _succeed = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    long _responseCode = -1;
    std::string _errorBuffer;
};

} // namespace network
} // namespace engine
