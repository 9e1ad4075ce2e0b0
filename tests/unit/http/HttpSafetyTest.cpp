/*
 * Checks that the client refuses requests it must not carry out and servers it cannot verify, and
 * that the callback still reports each refusal. The first test uses the shared fixture and its
 * plain server. The second needs a TLS server with its own certificate, so it starts one and does
 * the stepping and teardown itself.
 */
#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/TempDir.h"
#include "tests/unit/http/HttpTestSupport.h"

namespace {

using httptest::HttpTest;
using httptest::Outcome;
using Type = engine::network::HttpRequest::Type;

// Requests that would leave http(s), split a header, or have no method fail without
// a transfer, and still reach their callbacks.
TEST_F(HttpTest, UnsafeOrIncompleteRequestsFailWithoutATransfer)
{
    struct Case {
        Type type;
        std::string url;
        std::vector<std::string> headers;
    };
    // One row for each reason to refuse: a line break inside a header, no method, a file URL, a
    // redirect from http to a file URL, and an empty URL.
    const Case cases[] = {
        {Type::GET, server.url("/echo"), {"X-Split: a\r\nX-Injected: b"}},
        {Type::UNKNOWN, server.url("/echo"), {}},
        {Type::GET, "file:///etc/passwd", {}},
        {Type::GET, server.url("/redirect?to=file:///etc/passwd"), {}},
        {Type::GET, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const Outcome outcome = run(c.type, c.url, "", c.headers);
        EXPECT_FALSE(outcome.succeed);
        EXPECT_FALSE(outcome.error.empty());
        // "root:" would show up in the body if the password file had been read, directly or
        // through the redirect.
        EXPECT_EQ(outcome.body.find("root:"), std::string::npos);
    }
    // The header and method rows both aim at /echo, so a count of 0 proves that neither reached
    // the server.
    EXPECT_EQ(httptest::fetch(server.url("/count?path=/echo")), "0");
}

// Certificates and host names are checked: a self-signed server is refused.
TEST(HttpsTest, SelfSignedCertificateIsRefused)
{
    testfiles::TempDir dir;
    const std::string certificate = dir.file("cert.pem");
    const std::string key = dir.file("key.pem");
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                                " -addext subjectAltName=IP:127.0.0.1 -keyout '"
        + key + "' -out '" + certificate + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a test certificate";
    httptest::LoopbackServer tls(certificate, key);
    ASSERT_GT(tls.port(), 0);

    Outcome outcome;
    auto* request = new engine::network::HttpRequest();
    request->setRequestType(Type::GET);
    request->setUrl(tls.url("/status/200", "https"));
    request->setResponseCallback([&outcome](engine::network::HttpClient*, engine::network::HttpResponse* response) {
        httptest::record(outcome, response);
    });
    engine::network::HttpClient::getInstance()->send(request);
    request->release();
    // This one deadline also limits the wait for the worker below, so both loops share the 20
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!outcome.called && std::chrono::steady_clock::now() < deadline) {
        engine::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(outcome.called);
    EXPECT_FALSE(outcome.succeed);
    // The handshake fails before any HTTP status exists, hence -1 although the path asks for 200.
    EXPECT_EQ(outcome.code, -1);
    EXPECT_FALSE(outcome.error.empty());

    // The same order as the fixture's teardown: the client goes first, then its worker ends, and
    // only then is the Director destroyed.
    engine::network::HttpClient::destroyInstance();
    while (engine::network::HttpClient::getLiveWorkerCount() != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    engine::Director::destroyInstance();
}

} // namespace
