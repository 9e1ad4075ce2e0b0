#include "engine/core/Ref.h"
#include "tests/unit/http/HttpTestSupport.h"

namespace {

using httptest::HttpTest;
using httptest::Outcome;
using Type = engine::network::HttpRequest::Type;
using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

// Waits (without stepping frames) until the server has seen count requests for path.
bool serverSaw(const httptest::LoopbackServer& server, const std::string& path, int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (httptest::fetch(server.url("/count?path=" + path)) == std::to_string(count)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

HttpRequest* makeRequest(Type type, const std::string& url, int* calls)
{
    auto* request = new HttpRequest();
    request->setRequestType(type);
    request->setUrl(url);
    request->setResponseCallback([calls](HttpClient*, HttpResponse*) { ++*calls; });
    return request;
}

// Destroying the client with one transfer in progress and more waiting: no callback
// runs afterwards, every request is given back at once, the waiting ones never reach
// the server, and a new client works.
TEST_F(HttpTest, DestroyWithRequestsInFlightDropsThemSafely)
{
    int calls = 0;
    std::vector<HttpRequest*> requests;
    requests.push_back(makeRequest(Type::GET, server.url("/slow?ms=800"), &calls));
    for (int i = 0; i < 3; ++i) {
        requests.push_back(makeRequest(Type::GET, server.url("/echo"), &calls));
    }
    for (HttpRequest* request : requests) {
        HttpClient::getInstance()->send(request);
        EXPECT_EQ(request->getReferenceCount(), 2u);
    }
    ASSERT_TRUE(serverSaw(server, "/slow", 1));

    HttpClient::destroyInstance();
    for (HttpRequest* request : requests) {
        EXPECT_EQ(request->getReferenceCount(), 1u);
    }
    // The transfer in progress finishes and the worker ends, without a callback.
    ASSERT_TRUE(pumpUntil([] { return HttpClient::getLiveWorkerCount() == 0; }));
    for (int frame = 0; frame < 10; ++frame) {
        engine::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    }
    EXPECT_EQ(calls, 0);
    for (HttpRequest* request : requests) {
        request->release();
    }

    const Outcome later = run(Type::GET, server.url("/status/200"));
    EXPECT_TRUE(later.succeed) << later.error;
    EXPECT_EQ(httptest::fetch(server.url("/count?path=/echo")), "0");
}

// Responses already queued but not yet dispatched are dropped with the client.
TEST_F(HttpTest, ResponsesWaitingForAFrameAreDroppedWithTheClient)
{
    int calls = 0;
    for (int i = 0; i < 3; ++i) {
        HttpRequest* request = makeRequest(Type::GET, server.url("/echo"), &calls);
        HttpClient::getInstance()->send(request);
        request->release();
    }
    ASSERT_TRUE(serverSaw(server, "/echo", 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    HttpClient::destroyInstance();
    ASSERT_TRUE(pumpUntil([] { return HttpClient::getLiveWorkerCount() == 0; }));
    for (int frame = 0; frame < 10; ++frame) {
        engine::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    }
    EXPECT_EQ(calls, 0);
}

// A callback may destroy the client: the requests still waiting get no callback.
TEST_F(HttpTest, CallbackMayDestroyTheClient)
{
    int calls = 0;
    auto* first = new HttpRequest();
    first->setRequestType(Type::GET);
    first->setUrl(server.url("/status/200"));
    first->setResponseCallback([&calls](HttpClient* client, HttpResponse* response) {
        ++calls;
        EXPECT_EQ(client, HttpClient::getInstance());
        EXPECT_TRUE(response->isSucceed());
        HttpClient::destroyInstance();
    });
    HttpClient::getInstance()->send(first);
    first->release();
    HttpRequest* second = makeRequest(Type::GET, server.url("/slow?ms=300"), &calls);
    HttpClient::getInstance()->send(second);
    second->release();

    ASSERT_TRUE(pumpUntil([&calls] { return calls == 1; }));
    ASSERT_TRUE(pumpUntil([] { return HttpClient::getLiveWorkerCount() == 0; }));
    for (int frame = 0; frame < 10; ++frame) {
        engine::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    }
    EXPECT_EQ(calls, 1);
}

// A response posted to the Scheduler of a Director that was since replaced is still
// delivered, in order, once the new Director's Scheduler steps.
TEST_F(HttpTest, ResponsesFollowANewDirector)
{
    std::vector<int> order;
    for (int i = 0; i < 2; ++i) {
        if (i == 1) {
            ASSERT_TRUE(serverSaw(server, "/echo", 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            engine::Director::destroyInstance();
        }
        auto* request = new HttpRequest();
        request->setRequestType(Type::GET);
        request->setUrl(server.url("/echo"));
        request->setResponseCallback([&order, i](HttpClient*, HttpResponse*) { order.push_back(i); });
        HttpClient::getInstance()->send(request);
        request->release();
    }
    ASSERT_TRUE(pumpUntil([&order] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
}

class Listener : public engine::Ref {
public:
    void onResponse(HttpClient* client, HttpResponse* response)
    {
        this->client = client;
        kept = response;
        kept->retain();
    }
    HttpClient* client = nullptr;
    HttpResponse* kept = nullptr;
};

// The older target-and-selector form; the target lives as long as the request, and a
// callback that keeps the response keeps its request too.
TEST_F(HttpTest, TargetAndSelectorFormAndKeptResponses)
{
    auto* listener = new Listener();
    auto* request = new HttpRequest();
    request->setRequestType(Type::GET);
    request->setUrl(server.url("/status/201"));
    request->setTag("tag");
    int userData = 3;
    request->setUserData(&userData);
    request->setResponseCallback(listener, static_cast<engine::network::SEL_HttpResponse>(&Listener::onResponse));
    EXPECT_EQ(listener->getReferenceCount(), 2u);
    listener->release();
    HttpClient::getInstance()->send(request);
    request->release();

    ASSERT_TRUE(pumpUntil([listener] { return listener->kept != nullptr; }));
    HttpResponse* response = listener->kept;
    EXPECT_EQ(listener->client, HttpClient::getInstance());
    EXPECT_TRUE(response->isSucceed());
    EXPECT_EQ(response->getResponseCode(), 201);
    EXPECT_EQ(response->getReferenceCount(), 1u);
    HttpRequest* answered = response->getHttpRequest();
    EXPECT_EQ(answered->getReferenceCount(), 1u);
    EXPECT_EQ(answered->getTag(), "tag");
    EXPECT_EQ(answered->getUserData(), &userData);
    // Releasing the response frees the request, which frees its target.
    response->release();
}

TEST_F(HttpTest, NullRequestIsIgnored)
{
    HttpClient::getInstance()->send(nullptr);
    const Outcome outcome = run(Type::GET, server.url("/status/200"));
    EXPECT_TRUE(outcome.succeed);
}

} // namespace
