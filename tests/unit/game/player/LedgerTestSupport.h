/*
 * Replaces the server link and the player's values, so that a ledger can be tested without a
 * network or the game's screens. ScriptedLink queues each request with its reply callback, and the
 * test decides when and whether to call it. ModelValues keeps its numbers in memory, and its
 * setters write them to the LedgerStore as well, so a test can compare the two. It holds the store
 * by reference, so the store must outlive it.
 */
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "game/net/NetReply.h"
#include "game/net/ReplyObject.h"
#include "game/player/LedgerLink.h"
#include "game/player/LedgerStore.h"
#include "game/player/LedgerValues.h"

namespace ledgertest {

// A link whose requests wait for the test to answer, fail or drop them.
class ScriptedLink : public LedgerLink {
public:
    struct Request {
        std::string path;
        std::string form;
        Reply reply;
    };

    bool online() const override { return isOnline; }
    // Offline, nothing is queued and the reply is never called; the false result is all the caller
    // gets.
    bool send(const std::string& path, const std::string& form, bool, Reply reply) override
    {
        if (!isOnline) {
            return false;
        }
        requests.push_back({path, form, std::move(reply)});
        return true;
    }

    // The last request to path; null when there is none.
    Request* last(const std::string& path)
    {
        // Searched from the newest, because a path can be sent to more than once.
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            if (it->path == path) {
                return &*it;
            }
        }
        return nullptr;
    }
    // Counts answered requests too, since answer leaves them in the queue.
    size_t count(const std::string& path) const
    {
        size_t n = 0;
        for (const Request& request : requests) {
            n += request.path == path ? 1 : 0;
        }
        return n;
    }
    // Answers the last request to path with body (once: its reply is spent).
    void answer(const std::string& path, const std::string& body, NetState state = NetState::Success)
    {
        Request* request = last(path);
        // A second answer to the same request does nothing, as does one to a path that was never
        // asked.
        if (request != nullptr && request->reply) {
            const LedgerLink::Reply reply = std::move(request->reply);
            // Moving from the reply does not promise to leave it empty, so it is cleared by hand,
            // and before the call, which may send or answer again.
            request->reply = nullptr;
            reply(state, body);
        }
    }

    bool isOnline = true;
    // A deque, because adding at its end moves no element: a pointer from last stays good when a
    // reply sends the next request.
    std::deque<Request> requests;
};

// Coins, diamonds and props 1 to 7, kept in memory as the game keeps them and written
// through to the store under the game's keys.
class ModelValues : public LedgerValues {
public:
    explicit ModelValues(LedgerStore& store)
        : _store(store)
    {
        reload();
    }

    void addJinbi(int n) { setJinbi(jinbi + n); }
    // id must be from 1 to kProps - 1 and is not checked; slot 0 is unused.
    void addDaoju(int id, int n) { setDaoju(id, daoju[static_cast<size_t>(id)] + n); }

    UploadSnapshot capture() override
    {
        // What the model does not keep goes out with its blank value.
        UploadSnapshot now = blankCopy();
        now.jinbi = jinbi;
        now.zuanshi = zuanshi;
        now.daoju = daoju;
        now.baoxiang = {chest};
        return now;
    }
    // Writes all the values it keeps, changed or not, so the copy they came from is not needed.
    void apply(const UploadSnapshot&, const UploadSnapshot& to) override
    {
        setJinbi(to.jinbi);
        setZuanshi(to.zuanshi);
        for (int id = 1; id < UploadSnapshot::kProps; ++id) {
            setDaoju(id, to.daoju[static_cast<size_t>(id)]);
        }
        // An empty list says nothing about the chest, which then stays as it is.
        chest = to.baoxiang.empty() ? chest : to.baoxiang.front();
    }
    // Level 1 is open: a stored base reads the level counter back held to 1 to 100.
    UploadSnapshot blankCopy() const override
    {
        UploadSnapshot blank;
        blank.guankaTh = 1;
        blank.baoxiang = {ProgressMerge::kChestLocked};
        return blank;
    }
    UploadSnapshot newPlayerCopy(const UploadSnapshot&) const override
    {
        UploadSnapshot fresh = blankCopy();
        fresh.zuanshi = 10;
        return fresh;
    }
    ProgressMerge::ChestRewards chestRewards() const override { return rewards; }
    void takeServerOnly(const ReplyObject&) override {}
    void takeLoginCopy(const ReplyObject& data, bool startNew) override
    {
        // A new start resets the values first, so that a member the data lacks does not keep its
        // old number: 300 coins become 0 when the data has no jinbi.
        if (startNew) {
            apply(capture(), newPlayerCopy(capture()));
        }
        takeGroups(data, false);
    }
    void restoreUnheld(const ReplyObject& data) override { takeGroups(data, true); }
    // amount is a difference: 100 coins and a booking of -30 leave 70. Other groups are passed
    // over, and a daoju member must be a number, or stoi throws.
    void addBooked(const std::string& group, const std::string& member, int amount) override
    {
        if (group == "gamedata" && member == "jinbi") {
            setJinbi(jinbi + amount);
        } else if (group == "gamedata" && member == "zuanshi") {
            setZuanshi(zuanshi + amount);
        } else if (group == "daoju") {
            addDaoju(std::stoi(member), amount);
        }
    }
    void putBackName(const std::string&, const std::string&) override {}
    void takeAnswerNews(const ReplyObject&) override {}
    // Replaces the numbers in memory with the stored ones. The chest is not in the store and keeps
    // its value.
    void reload() override
    {
        jinbi = _store.getInt("jinbi", 0);
        zuanshi = _store.getInt("zuanshi", 10);
        for (int id = 1; id < UploadSnapshot::kProps; ++id) {
            daoju[static_cast<size_t>(id)] = _store.getInt(propKey(id), 0);
        }
    }

    int jinbi = 0;
    int zuanshi = 10;
    std::array<int, UploadSnapshot::kProps> daoju{};
    // Map chest 1 (in memory only) and what each chest's claim adds.
    int chest = ProgressMerge::kChestLocked;
    ProgressMerge::ChestRewards rewards;

private:
    static std::string propKey(int id) { return "daoju" + std::to_string(id) + "_num"; }
    void setJinbi(int n)
    {
        jinbi = n;
        _store.setInt("jinbi", n);
    }
    void setZuanshi(int n)
    {
        zuanshi = n;
        _store.setInt("zuanshi", n);
    }
    void setDaoju(int id, int n)
    {
        daoju[static_cast<size_t>(id)] = n;
        _store.setInt(propKey(id), n);
    }
    // The login groups this model keeps; onlyUnheld takes a value only where the store
    // holds none.
    void takeGroups(const ReplyObject& data, bool onlyUnheld)
    {
        const ReplyObject game = data.getObject("gamedata");
        int value = 0;
        // Whether the store has the key decides, not the number in memory, which reload sets to a
        // default when the key is missing.
        if (game.getInt("jinbi", value) && !(onlyUnheld && _store.has("jinbi"))) {
            setJinbi(value);
        }
        if (game.getInt("zuanshi", value) && !(onlyUnheld && _store.has("zuanshi"))) {
            setZuanshi(value);
        }
        const ReplyObject props = data.getObject("daoju");
        for (int id = 1; props.valid() && id < UploadSnapshot::kProps; ++id) {
            if (props.getInt(std::to_string(id).c_str(), value) && !(onlyUnheld && _store.has(propKey(id)))) {
                setDaoju(id, value);
            }
        }
    }

    LedgerStore& _store;
};

} // namespace ledgertest
