#pragma once

#include <string>

#include "hostkit/chankit/ProtocolUser.h"

namespace chankit::framework {

// The channel's accounts without a store: a login succeeds at once (code 2, told to
// the listener before login returns) with this device's local account, an id made on
// the first login and kept in the settings store from then on. Without a configured
// channel id the login fails (code 5). It has no tool bar or role functions.
class LocalUserPlugin : public ProtocolUser {
public:
    static constexpr const char* kAccountKey = "chankit.localAccount";
    static constexpr size_t kMaxAccountLength = 64;

    explicit LocalUserPlugin(std::string channelId);

    std::string getPluginName() const override { return "LocalUser"; }
    bool isFunctionSupported(const std::string&) const override { return false; }
    void callFuncWithParam(const std::string& name, const std::vector<PluginParam>& params) override;

    void login() override;
    std::string getUserID() const override { return _userId; }
    bool isLogined() const override { return !_userId.empty(); }

    // The stored account; a new one ("lk" and 16 hex digits) when none or a malformed
    // one is stored.
    static std::string localAccount();

private:
    std::string _channelId;
    std::string _userId;
};

} // namespace chankit::framework
