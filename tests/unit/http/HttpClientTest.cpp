/*
 * Drives the HTTP client against a loopback server and compares what each callback saw with what
 * the server was asked to do. Most tests go through run(), which sends one request, steps the
 * Scheduler until the callback has filled an Outcome, and returns it for checking. The /echo path
 * answers with JSON describing the request it received, which parseEcho and member read back.
 * Timeouts are set on the shared client instance, and the fixture destroys that instance after
 * each test, so one test's settings do not reach the next.
 */
#include <netinet/in.h>
#include <rapidjson/document.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/unit/http/HttpTestSupport.h"

namespace {

using httptest::HttpTest;
using httptest::Outcome;
using Type = engine::network::HttpRequest::Type;
using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

// Failures are reported with EXPECT because the ASSERT macros return from the function without a
// value and so fit only void functions. The raw body is printed to show what arrived instead of a
// JSON object.
rapidjson::Document parseEcho(const Outcome& outcome)
{
    rapidjson::Document document;
    document.Parse(outcome.body.c_str());
    EXPECT_FALSE(document.HasParseError()) << outcome.body;
    EXPECT_TRUE(document.IsObject()) << outcome.body;
    return document;
}

// A missing or non-string field yields "<absent>", so a check against an empty string still fails
// when the server left the field out. HasMember comes first because RapidJSON's operator[]
// requires the name to exist.
std::string member(const rapidjson::Value& object, const char* name)
{
    return object.HasMember(name) && object[name].IsString() ? object[name].GetString() : "<absent>";
}

TEST_F(HttpTest, StatusDecidesSuccessAndBodyAndHeadersAreKept)
{
    struct Case {
        Type type;
        const char* path;
        bool succeed;
        long code;
        const char* body;
    };
    // The rows sit on both sides of the success range: 299 succeeds and 300 does not. For
    // redirects the code and body expected are those of the final answer, not of the redirect
    // itself.
    const Case cases[] = {
        {Type::GET, "/status/204", true, 204, ""},
        {Type::GET, "/status/200", true, 200, "status 200"},
        {Type::GET, "/status/299", true, 299, "status 299"},
        {Type::GET, "/redirect?to=/status/200", true, 200, "status 200"},
        {Type::DELETE, "/redirect?to=/status/202", true, 202, "status 202"},
        {Type::GET, "/status/300", false, 300, "status 300"},
        {Type::POST, "/status/404", false, 404, "status 404"},
        {Type::GET, "/status/500", false, 500, "status 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome outcome = run(c.type, server.url(c.path), c.type == Type::POST ? "a=1" : "");
        EXPECT_EQ(outcome.succeed, c.succeed);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.body, c.body);
        // A 404 or 500 is still a completed transfer, so succeed is false while the error text
        // stays empty.
        EXPECT_EQ(outcome.error, "");
        // rfind with position 0 can match only at the very start, so this is a prefix test on the
        // status line.
        EXPECT_EQ(outcome.header.rfind("HTTP/1.", 0), 0u) << outcome.header;
        EXPECT_NE(outcome.header.find("X-Loopback: yes"), std::string::npos);
    }
}

TEST_F(HttpTest, MethodsBodiesAndHeadersReachTheServer)
{
    // The form text is already percent-encoded and must come back byte for byte; a second encoding
    // or a decoding on the way would break the body comparison.
    const std::string form = "userID=7&name=%E5%BC%A0%E4%B8%89";
    struct Case {
        Type type;
        const char* method;
        std::string body;
    };
    const Case cases[] = {
        {Type::GET, "GET", ""},
        {Type::POST, "POST", form},
        {Type::PUT, "PUT", "put body"},
        {Type::DELETE, "DELETE", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The URL carries a query string to show that it stays part of the path. Header names are
        // sent in mixed case but looked up in lower case below, as the echo reports them.
        const Outcome outcome = run(c.type, server.url("/echo?x=1"), c.body, {"X-Token: abc", "Accept: text/plain"});
        ASSERT_TRUE(outcome.succeed) << outcome.error;
        const rapidjson::Document echo = parseEcho(outcome);
        EXPECT_EQ(member(echo, "method"), c.method);
        EXPECT_EQ(member(echo, "path"), "/echo?x=1");
        EXPECT_EQ(member(echo, "body"), c.body);
        ASSERT_TRUE(echo.HasMember("headers"));
        EXPECT_EQ(member(echo["headers"], "x-token"), "abc");
        EXPECT_EQ(member(echo["headers"], "accept"), "text/plain");
    }
}

// With nothing to send, POST and PUT still announce an empty body and never take one
// from standard input.
TEST_F(HttpTest, EmptyBodySendsLengthZeroAndNeverReadsStandardInput)
{
    // The six bytes fit in the pipe's buffer, so write returns although nobody reads yet. Closing
    // the write end puts an end of file after them, so a client that did read standard input would
    // send "stolen" and not hang.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "stolen", 6), 6);
    close(fds[1]);
    const int savedStdin = dup(0);
    ASSERT_EQ(dup2(fds[0], 0), 0);
    close(fds[0]);

    // With the default empty body, send() skips setRequestData altogether, which is the case under
    // test.
    const Outcome post = run(Type::POST, server.url("/echo"));
    const Outcome put = run(Type::PUT, server.url("/echo"));

    // Standard input is restored before any assertion on the results, because a failing ASSERT
    // leaves the test at once and would keep the pipe as descriptor 0 for later tests.
    dup2(savedStdin, 0);
    close(savedStdin);
    for (const Outcome* outcome : {&post, &put}) {
        ASSERT_TRUE(outcome->succeed) << outcome->error;
        const rapidjson::Document echo = parseEcho(*outcome);
        EXPECT_EQ(member(echo, "body"), "");
        EXPECT_EQ(member(echo["headers"], "content-length"), "0");
    }
}

TEST_F(HttpTest, ClosedPortFailsWithoutStatusAndWithAnErrorText)
{
    // A port that was free a moment ago and has no listener now.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which makes bind pick a free one; getsockname then tells which. The
    // socket never listens, so a connection to that port is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    close(probe);

    HttpClient::getInstance()->setConnectTimeout(5);
    EXPECT_EQ(HttpClient::getInstance()->getConnectTimeout(), 5);
    // The elapsed time must stay below the 5 second connect timeout, which shows that the refusal
    // itself was reported and not the timeout.
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = run(Type::POST, "http://127.0.0.1:" + std::to_string(port) + "/user/qiandao.lua", "a=1");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(outcome.succeed);
    // No status line was received, and that is reported as -1, unlike a 404, which keeps its code.
    EXPECT_EQ(outcome.code, -1);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_TRUE(outcome.body.empty());
}

TEST_F(HttpTest, ReadTimeOutEndsASlowTransfer)
{
    // These are the values of a client nobody has configured, so they hold only while each test
    // starts with a new instance.
    EXPECT_EQ(HttpClient::getInstance()->getConnectTimeout(), 30);
    EXPECT_EQ(HttpClient::getInstance()->getReadTimeout(), 60);
    HttpClient::getInstance()->setReadTimeout(1);
    // The server is asked to take 4000 ms against a read timeout of 1 second, so the timeout comes
    // first by a wide margin.
    const Outcome outcome = run(Type::GET, server.url("/slow?ms=4000"));
    EXPECT_FALSE(outcome.succeed);
    EXPECT_EQ(outcome.code, -1);
    // The first letter is left out so that both "Timed out" and "timed out" match.
    EXPECT_NE(outcome.error.find("imed out"), std::string::npos) << outcome.error;
    // The next transfer has its own error text: none.
    HttpClient::getInstance()->setReadTimeout(60);
    const Outcome next = run(Type::GET, server.url("/status/404"));
    EXPECT_EQ(next.code, 404);
    EXPECT_EQ(next.error, "");
}

// Ten requests of one frame reach the server in sending order, and their callbacks run
// in that order on the main thread, only from Scheduler steps.
TEST_F(HttpTest, RequestsOfOneFrameRunInOrderAndAnswerOnTheMainThread)
{
    constexpr int kCount = 10;
    Outcome outcomes[kCount];
    int calls = 0;
    for (int i = 0; i < kCount; ++i) {
        auto* request = new HttpRequest();
        request->setRequestType(Type::POST);
        request->setUrl(server.url("/echo"));
        const std::string body = "index=" + std::to_string(i);
        request->setRequestData(body.data(), body.size());
        // The index is captured by value, one per request, while calls++ records the position at
        // which this callback ran. Comparing the two later proves the order.
        request->setResponseCallback([&outcomes, &calls, i](HttpClient*, HttpResponse* response) {
            httptest::record(outcomes[i], response, calls++);
        });
        HttpClient::getInstance()->send(request);
        request->release();
    }
    // Every transfer finishes, yet nothing is delivered until the Scheduler steps.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // fetch() uses its own curl handle and never steps the Scheduler, so polling the server here
    // cannot deliver a response by accident.
    while (httptest::fetch(server.url("/count?path=/echo")) != std::to_string(kCount)
        && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The count shows that the server has received all ten requests, not that the client has
    // finished the last one; the pause gives it time to do so.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(calls, 0);

    ASSERT_TRUE(pumpUntil([&calls] { return calls == kCount; }));
    int lastArrival = 0;
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outcomes[i].order, i);
        EXPECT_EQ(outcomes[i].thread, mainThread);
        ASSERT_TRUE(outcomes[i].succeed);
        const rapidjson::Document echo = parseEcho(outcomes[i]);
        EXPECT_EQ(member(echo, "body"), "index=" + std::to_string(i));
        ASSERT_TRUE(echo["arrival"].IsInt());
        // Arrival numbers must rise strictly but may have gaps. Starting from 0 means the first
        // one has to be at least 1.
        EXPECT_GT(echo["arrival"].GetInt(), lastArrival);
        lastArrival = echo["arrival"].GetInt();
    }
}

TEST_F(HttpTest, ResponseBodyIsCappedAtSixteenMebibytes)
{
    // The limit is inclusive: a body of exactly cap bytes succeeds, and one byte more fails.
    const size_t cap = HttpClient::kMaxResponseBody;
    const Outcome whole = run(Type::GET, server.url("/bytes?n=" + std::to_string(cap)));
    EXPECT_TRUE(whole.succeed) << whole.error;
    EXPECT_EQ(whole.body.size(), cap);

    const Outcome over = run(Type::GET, server.url("/bytes?n=" + std::to_string(cap + 1)));
    EXPECT_FALSE(over.succeed);
    EXPECT_NE(over.error.find("16 MiB"), std::string::npos) << over.error;
    // A failed transfer may hand over part of the body, but no more than the cap.
    EXPECT_LE(over.body.size(), cap);
}

} // namespace
