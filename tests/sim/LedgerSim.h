#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/sim/SimServer.h"
#include "tests/sim/SimTrace.h"
#include "tests/sim/Tally.h"

class UserData;
namespace engine::network {
class HttpRequest;
}

namespace ledgersim {

// One run of a trace: devices with their own store folders running the game's ledger
// code, the real test server, a network that loses, drops and delays as the steps say,
// and the simulation's own tally of every play. Its checks run at every settle step.
class LedgerSim {
public:
    LedgerSim(SimServer& server, const std::string& folder, int runId);
    ~LedgerSim();
    LedgerSim(const LedgerSim&) = delete;
    LedgerSim& operator=(const LedgerSim&) = delete;

    // Runs the trace; false on the first failed check, with what failed in `failure`.
    bool run(const Trace& trace, std::string& failure);
    // Steps run so far.
    int stepsRun() const { return _stepsRun; }

private:
    enum class Fault { None, Lose, Drop, Late, Slow };
    struct Exchange {
        engine::network::HttpRequest* request = nullptr;
        std::string path;
        std::string body;
        bool orphan = false; // its sender died: the answer goes nowhere
        const void* sender = nullptr;
    };
    struct Held {
        engine::network::HttpRequest* request = nullptr;
        std::string text;
    };
    // One play, in the order played: what it adds, whose it is (an account, or -1 while
    // its device held none) and whether it still counts (a store lost with it before it
    // reached the server takes it along).
    struct Play {
        int device = -1; // -1: booked by the server
        int account = -1;
        std::string op;
        int a = 0;
        int b = 0;
        std::map<std::string, long long> counts;
        bool landed = false; // the server applied a record holding it
        std::set<int> stores; // the devices whose store holds it (it and copies made of it)
        // It counts unless every store that held it lost it before a record of it landed
        // (a record on its way when its store was lost may still land).
        bool stillCounts() const { return device < 0 || landed || !stores.empty(); }
        bool withoutAccount = false; // made while its device held no account
        // Other accounts a store holding it joined after it joined one: its progress (a
        // level won, its stars) shows there too, as progress merges as the larger.
        std::set<int> progressAlso;
    };
    struct Device {
        int index = 0;
        std::string folder; // ends with '/'
        UserData* user = nullptr;
        std::string token;
        std::deque<Exchange> outbox;
        std::vector<Held> late;
        std::vector<Exchange> slow; // requests the next one overtakes
        Fault fault = Fault::None;
        bool online = true;
        int account = 0;           // the account it logs in to
        std::set<int> heldBefore;  // accounts it held other than that one
        int held = -1;             // the account its values are of (-1: none yet)
        int clock = 1709294400;
        bool dirty = false;        // played since its last record was made
        std::string lastRecord; // the waiting record's key (recordKey), empty for none
        std::map<int, long long> spendable; // coins it earned itself, by account
        int moves = 0;
        int switching = -1; // the account a login in flight goes to (-1: none)
        std::vector<size_t> plays;         // its plays, in order
        size_t copied = 0;                 // plays its last good copy holds
        std::string copyMark;              // which copy that is (noteCopy)
        std::map<std::string, std::vector<size_t>> recordPlays; // record (recordKey) to the plays it holds
        std::map<std::string, std::string> records; // record (recordKey) to what it sent
    };

    void step(const Step& step);
    void play(Device& device, const Step& step);
    void account(Device& device, const Step& step);
    void storeFault(Device& device, const Step& step);
    bool settle(std::string& failure);
    bool check(std::string& failure);

    Device* device(int index);
    void activate(Device& device);
    void start(Device& device);
    void fitUtensils(Device& device);
    void kill(Device& device);
    void restart(Device& device);
    void closeStore();
    void pump();
    // One request to the server and its answer to the device, as the fault says.
    void send(Device& sender, Exchange& exchange, Fault fault);
    void deliver(Device& device, engine::network::HttpRequest* request, bool answered, const std::string& text);
    void observe(const Exchange& exchange, const std::string& text);
    void notePlay(Device& device);
    void afterStep();
    void noteHeld(Device& device);
    // Adds a play of the device (-1: the server's) and answers it.
    Play& addPlay(Device* device, const std::string& op);
    std::vector<Tally> tallies() const;
    void noteCopy(Device& device);
    static std::string copyMarkOf(const Device& device);

    void loginAs(Device& device, int account);
    bool readyToSwitch(Device& device, int account);
    bool uploadAll(Device& device);
    void tick(Device& device, float seconds);
    // The waiting record's key (device id, account, number), empty when none waits.
    std::string pendingRecord(Device& device);
    // The plays its store holds now (a record made now holds them all).
    std::vector<size_t> heldPlays(const Device& device) const;
    // The simulation's account of a user id (-1: none of them).
    int accountOf(int userId) const;
    int storedInt(Device& device, const std::string& key, int fallback);
    void makeLastGoodCopy(Device& device);
    bool rawStoreEdit(Device& device, const std::string& sql);

    std::map<std::string, long long> deviceValues(Device& device);
    std::map<std::string, long long> serverValues(int account);

    SimServer& _server;
    std::string _folder;
    int _runId;
    int _accounts = 1;
    std::vector<std::unique_ptr<Device>> _devices;
    Device* _active = nullptr;
    std::vector<int> _userIds;          // by account; 0 until the server made it
    std::vector<bool> _registered;
    std::vector<Play> _plays;
    std::map<std::string, long long> _start;
    int _stepsRun = 0;
    int _uploadsLanded = 0;
};

} // namespace ledgersim
