#pragma once

#include <functional>

#include "game/player/LedgerLink.h"

// The game's link: requests go through NetManage; online is asked of the game.
class NetLedgerLink : public LedgerLink {
public:
    explicit NetLedgerLink(std::function<bool()> online);

    bool online() const override;
    bool send(const std::string& path, const std::string& form, bool showWait, Reply reply) override;

private:
    std::function<bool()> _online;
};
