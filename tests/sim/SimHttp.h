#pragma once

#include <string>

namespace ledgersim {

// A tiny blocking HTTP client (libcurl) the simulation drives itself, so the order of
// every request and answer is the simulation's own.
class SimHttp {
public:
    SimHttp();
    ~SimHttp();
    SimHttp(const SimHttp&) = delete;
    SimHttp& operator=(const SimHttp&) = delete;

    // POSTs body (a GET when body is null) to url; false when no answer came. The
    // answer's body goes to out.
    bool request(const std::string& url, const std::string* body, std::string& out);

private:
    void* _curl;
};

} // namespace ledgersim
