#pragma once

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/http/HttpClient.h"
#include "tests/unit/http/LoopbackServer.h"

namespace httptest {

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

// What one callback saw.
struct Outcome {
    bool called = false;
    bool succeed = false;
    long code = 0;
    std::string body;
    std::string header;
    std::string error;
    std::thread::id thread;
    int order = -1;
};

inline void record(Outcome& outcome, HttpResponse* response, int order = -1)
{
    outcome.called = true;
    outcome.succeed = response->isSucceed();
    outcome.code = response->getResponseCode();
    outcome.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
    outcome.header.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
    outcome.error = response->getErrorBuffer();
    outcome.thread = std::this_thread::get_id();
    outcome.order = order;
}

// A plain blocking GET beside the client under test, to ask the server what it saw.
inline std::string fetch(const std::string& url)
{
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
            static_cast<std::string*>(user)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return body;
}

// Starts every test with a fresh Director and client, and ends it only once no worker
// of the test is left running.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(server.port(), 0) << "the loopback server did not start";
        mainThread = std::this_thread::get_id();
    }
    void TearDown() override
    {
        HttpClient::destroyInstance();
        EXPECT_TRUE(pumpUntil([] { return HttpClient::getLiveWorkerCount() == 0; }));
        engine::Director::destroyInstance();
    }

    // Steps the Director's Scheduler, as frames would, until done or the deadline.
    static bool pumpUntil(const std::function<bool()>& done, double seconds = 20.0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            engine::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Sends a request whose callback records into outcome; the caller's reference is
    // released at once, as the game does.
    static void send(HttpRequest::Type type, const std::string& url, Outcome& outcome, const std::string& body = "",
        const std::vector<std::string>& headers = {})
    {
        auto* request = new HttpRequest();
        request->setRequestType(type);
        request->setUrl(url);
        if (!body.empty()) {
            request->setRequestData(body.data(), body.size());
        }
        request->setHeaders(headers);
        request->setResponseCallback([&outcome](HttpClient*, HttpResponse* response) { record(outcome, response); });
        HttpClient::getInstance()->send(request);
        request->release();
    }

    // Sends one request and steps frames until its callback ran.
    Outcome run(HttpRequest::Type type, const std::string& url, const std::string& body = "",
        const std::vector<std::string>& headers = {})
    {
        Outcome outcome;
        send(type, url, outcome, body, headers);
        EXPECT_TRUE(pumpUntil([&outcome] { return outcome.called; })) << url;
        EXPECT_EQ(outcome.thread, mainThread);
        return outcome;
    }

    LoopbackServer server;
    std::thread::id mainThread;
};

} // namespace httptest
