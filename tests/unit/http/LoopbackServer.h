#pragma once

#include <string>
#include <vector>

#include "tests/support/ScriptServer.h"

namespace httptest {

// The loopback test server (tests/fixtures/http/loopback_server.py), started for one
// test and stopped with it. Listens on 127.0.0.1 on a free port.
class LoopbackServer : public testsupport::ScriptServer {
public:
    // tls: certificate and key files for HTTPS; empty for plain HTTP.
    explicit LoopbackServer(const std::string& certificate = "", const std::string& key = "")
        : ScriptServer(arguments(certificate, key))
    {
    }

private:
    static std::vector<std::string> arguments(const std::string& certificate, const std::string& key)
    {
        std::vector<std::string> list = {TEST_FIXTURES_DIR "/http/loopback_server.py"};
        if (!certificate.empty()) {
            list.insert(list.end(), {"--tls", certificate, key});
        }
        return list;
    }
};

} // namespace httptest
