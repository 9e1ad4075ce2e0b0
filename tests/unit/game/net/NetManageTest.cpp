/*
 * Checks how NetManage turns its several ways of sending into requests, and how replies find their
 * way back. A recording transport takes the place of the network: it keeps each request under an
 * index in the order sent, and the test ends that request by answering, failing or losing it. The
 * wait overlay is one object shared by all requests, so its shows and removals are counted through
 * a presenter. The session token, server address and online flag are state that every later send
 * depends on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/__String.h"
#include "engine/http/HttpClient.h"
#include "game/net/NetManage.h"
#include "game/net/NetProblem.h"
#include "game/net/WaitOverlay.h"
#include "tests/support/LogCapture.h"
#include "tests/unit/game/player/UserDataTestSupport.h"

namespace {

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

// What one NetCallback saw.
struct Reply {
    // Counted because the other two fields start out like a lost request, with NoResponse and no
    // text: only calls tells such a reply from none at all.
    int calls = 0;
    NetState state = NetState::NoResponse;
    std::string text;
};

class NetManageTest : public userdatatest::UserDataTest {
protected:
    void SetUp() override
    {
        user = load();
        // NetManage is a singleton, so a token set by an earlier test would otherwise lead every
        // body here.
        manager()->setSessionToken("");
        net.clear();
        // Counts each real change: added when the overlay appears, removed when it goes.
        WaitOverlay::getInstance()->setPresenter([this] { ++added; }, [this] { ++removed; });
    }
    void TearDown() override { HttpClient::destroyInstance(); }

    NetCallback recordInto(Reply& reply)
    {
        // Holds the reply by reference, so the reply has to live until the request has ended.
        // "<null>" keeps a missing text apart from an empty one.
        return [&reply](NetState state, engine::__String* text) {
            ++reply.calls;
            reply.state = state;
            reply.text = text != nullptr ? text->getString() : "<null>";
        };
    }
    static NetManage* manager() { return NetManage::getInstance(); }

    UserData* user = nullptr;
    int added = 0;
    int removed = 0;
};

TEST_F(NetManageTest, EachFormSendsItsMethodBodyAndOverlay)
{
    struct Case {
        const char* name;
        std::function<bool()> send;
        std::string path;
        HttpRequest::Type type;
        std::string body;
        bool overlay;
    };
    user->setUserID(0);
    const NetManage::ResponseHandler ignore = [](HttpClient*, HttpResponse*) {};
    // The callback may be null, as in the first four cases: the request goes out all the same. For
    // sendMessagefunc() the body decides the method, null giving a GET and an empty text a POST.
    const std::vector<Case> cases = {
        {"user id and params", [] { return manager()->sendMessageID("user/qiandao.lua", "qiandao_id=1", nullptr); },
            "user/qiandao.lua", HttpRequest::Type::POST, "userID=0&qiandao_id=1", true},
        {"user id alone", [] { return manager()->sendMessageID("user/data.lua", nullptr); }, "user/data.lua",
            HttpRequest::Type::POST, "userID=0", true},
        {"no body is a GET", [] { return manager()->sendMessagefunc("ios/time.lua", nullptr, nullptr, false); },
            "ios/time.lua", HttpRequest::Type::GET, "", false},
        {"an empty body is a POST", [] { return manager()->sendMessagefunc("user/gonggao.lua", "", nullptr, false); },
            "user/gonggao.lua", HttpRequest::Type::POST, "", false},
        {"raw form", [&] { return manager()->sendMessage("user/user_login.lua", "username=a&uuid=3", ignore); },
            "user/user_login.lua", HttpRequest::Type::POST, "username=a&uuid=3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net.clear();
        // The overlay of the case before is still up, since nothing answers these requests; left
        // there, it would make a quiet request look like one that shows it.
        WaitOverlay::getInstance()->hide();
        ASSERT_TRUE(c.send());
        ASSERT_EQ(net.count(), 1u);
        EXPECT_EQ(net.last()->getUrl(), std::string(testsupport::RecordingTransport::kServer) + c.path);
        EXPECT_EQ(net.last()->getRequestType(), c.type);
        EXPECT_EQ(net.body(0), c.body);
        EXPECT_EQ(WaitOverlay::getInstance()->isShown(), c.overlay);
    }
    EXPECT_EQ(HttpClient::getInstance()->getConnectTimeout(), NetManage::kConnectTimeout);
    EXPECT_EQ(HttpClient::getInstance()->getReadTimeout(), 60);
}

TEST_F(NetManageTest, TheSessionTokenLeadsEveryPostNotAGetAndIsNeverLogged)
{
    user->setUserID(7);
    // Capturing starts before the token is set, so a line logged by setSessionToken() would be
    // found as well.
    testsupport::LogCapture log;
    manager()->setSessionToken("tk-A_1");
    ASSERT_TRUE(manager()->sendMessageID("user/qiandao.lua", "qiandao_id=1&token=forged", nullptr));
    ASSERT_TRUE(manager()->sendMessagefunc("user/gonggao.lua", "", nullptr, false));
    ASSERT_TRUE(manager()->sendMessagefunc("ios/time.lua", nullptr, nullptr, false));
    ASSERT_EQ(net.count(), 3u);
    // First, so a field of the body cannot stand in for it.
    EXPECT_EQ(net.body(0), "token=tk-A_1&userID=7&qiandao_id=1&token=forged");
    // With an empty body the token stands alone, without a trailing '&'.
    EXPECT_EQ(net.body(1), "token=tk-A_1");
    EXPECT_EQ(net.body(2), "");
    // A new login's token replaces the old one; none sends none.
    manager()->setSessionToken("tk B");
    ASSERT_TRUE(manager()->sendMessageID("user/data.lua", nullptr));
    // The token is percent-encoded like any other value, so the space becomes %20.
    EXPECT_EQ(net.body(3), "token=tk%20B&userID=7");
    manager()->setSessionToken("");
    ASSERT_TRUE(manager()->sendMessageID("user/data.lua", nullptr));
    EXPECT_EQ(net.body(4), "userID=7");
    EXPECT_FALSE(log.contains("tk-A_1"));
    EXPECT_FALSE(log.contains("tk B"));
}

TEST_F(NetManageTest, OfflineOrWithoutServerNothingIsSentShownOrCalled)
{
    Reply reply;
    user->setIsLianwang(false);
    // A send that is refused returns false and never calls the callback, so a caller has to look
    // at the result or it would wait for good.
    EXPECT_FALSE(manager()->sendMessageID("user/qiandao.lua", "qiandao_id=1", recordInto(reply)));
    EXPECT_FALSE(manager()->sendMessage("user/user_login.lua", "u=1", [](HttpClient*, HttpResponse*) {}));
    user->setIsLianwang(true);
    manager()->setServerUrl("");
    EXPECT_FALSE(manager()->sendMessageID("user/data.lua", recordInto(reply)));
    EXPECT_EQ(net.count(), 0u);
    EXPECT_FALSE(WaitOverlay::getInstance()->isShown());
    // Checked besides isShown(), which would also be false had the overlay appeared and gone
    // again.
    EXPECT_EQ(added, 0);
    EXPECT_EQ(reply.calls, 0);
}

// A step the player asked for learns before it sends (or spends) anything whether the
// server can answer it; when not, the player reads why at once.
TEST_F(NetManageTest, AStepThatNeedsTheServerIsToldAtOnceWhenItCannotBeAsked)
{
    std::vector<std::string> told;
    // The teller refers to the local list, so it is taken away again at the end, before the list
    // goes.
    NetProblem::setTeller([&told](const std::string& text) { told.push_back(text); });
    // The player reads the same text for both causes, a missing connection and a missing server
    // address.
    const std::string offline = "这一步需要连接服务器，请联网后重新进入游戏";
    const struct {
        const char* what;
        bool online;
        const char* url;
        bool asked;
    } cases[] = {
        {"offline", false, testsupport::RecordingTransport::kServer, false},
        {"online without a server", true, "", false},
        {"online", true, testsupport::RecordingTransport::kServer, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        // Both conditions are set in every round, so no case depends on the one before.
        user->setIsLianwang(c.online);
        manager()->setServerUrl(c.url);
        EXPECT_EQ(manager()->canAskServer("a test step"), c.asked);
        // Exactly one message when the answer is no, and none when it is yes.
        EXPECT_EQ(told, c.asked ? std::vector<std::string>() : std::vector<std::string>{offline});
    }
    EXPECT_EQ(net.count(), 0u);
    EXPECT_FALSE(WaitOverlay::getInstance()->isShown());
    NetProblem::setTeller(nullptr);
}

TEST_F(NetManageTest, TheWrapperTellsHowTheRequestEnded)
{
    struct Case {
        const char* name;
        std::function<void(size_t)> end;
        NetState state;
        std::string text;
    };
    // The length is given because of the zero byte after the 14 characters of JSON; a plain
    // literal would stop there, and so would a reply passed on as a C string.
    const std::string body("{\"result\":[1]}\0tail", 18);
    const std::vector<Case> cases = {
        {"success keeps the exact bytes", [&](size_t i) { net.answer(i, body); }, NetState::Success, body},
        {"empty success", [&](size_t i) { net.answer(i, ""); }, NetState::Success, ""},
        {"HTTP error status", [&](size_t i) { net.answer(i, "oops", 500); }, NetState::Failed, ""},
        {"connection failed", [&](size_t i) { net.fail(i); }, NetState::Failed, ""},
        {"no response", [&](size_t i) { net.lose(i); }, NetState::NoResponse, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        Reply reply;
        net.clear();
        manager()->sendMessageID("user/data.lua", recordInto(reply));
        // Index 0 is the request just sent, as the record was cleared above.
        c.end(0);
        EXPECT_EQ(reply.calls, 1);
        EXPECT_EQ(reply.state, c.state);
        EXPECT_EQ(reply.text, c.text);
        // The log line belongs to Failed alone; a request without a response ends without it.
        EXPECT_EQ(log.contains("response failed user/data.lua"), c.state == NetState::Failed);
        EXPECT_FALSE(WaitOverlay::getInstance()->isShown());
    }
}

TEST_F(NetManageTest, OneOverlayGoesAtTheFirstReplyOfAnyWrappedRequest)
{
    Reply first;
    Reply second;
    manager()->sendMessageID("user/data.lua", recordInto(first));
    manager()->sendMessageID("user/qiandao.lua", "qiandao_id=1", recordInto(second));
    // Two requests are under way but the overlay was added once: it is either there or not, and
    // does not count its requests.
    EXPECT_EQ(added, 1);
    net.answer(0, "{}");
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(WaitOverlay::getInstance()->isShown());
    net.answer(1, "{}");
    // The second reply finds the overlay gone and does not remove it a second time.
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(second.calls, 1);

    // A quiet request's reply removes an overlay another request showed.
    manager()->sendMessageID("user/data.lua", nullptr);
    manager()->sendMessagefunc("ios/time.lua", nullptr, nullptr, false);
    EXPECT_EQ(added, 2);
    // Index 3 is the quiet request; 2, which showed the overlay, is still unanswered when it goes.
    net.answer(3, "[]");
    EXPECT_EQ(removed, 2);

    // A raw handler hides the overlay itself; its reply alone leaves it.
    bool handled = false;
    manager()->sendMessage("user/user_login.lua", "u=1", [&](HttpClient*, HttpResponse*) { handled = true; });
    net.answer(4, "{}");
    EXPECT_TRUE(handled);
    EXPECT_TRUE(WaitOverlay::getInstance()->isShown());
    // The third showing belongs to the raw request, since the overlay had been removed before it
    // was sent.
    EXPECT_EQ(added, 3);
}

} // namespace
