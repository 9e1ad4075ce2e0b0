#include "game/core/PlayerBatch.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/UserDefault.h"
#include "game/core/GameTools.h"
#include "game/core/RootLayer.h"
#include "game/net/NetProblem.h"
#include "game/net/ReplyObject.h"
#include "game/player/UserData.h"

namespace {

// Long enough to read the notice, as the store's notices at start.
constexpr float kNoticeSeconds = 4.0f;

int s_depth = 0;

// One level of nesting for as long as it lives: a step that throws still leaves it, so the
// next dropped batch is told.
class Depth {
public:
    Depth() { ++s_depth; }
    ~Depth() { --s_depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
};

} // namespace

const char* const PlayerBatch::kNoticeWord = "cundangbunengxieru";

bool PlayerBatch::run(const char* what, const Step& step)
{
    bool stored = false;
    {
        engine::UserDefault::Batch together;
        {
            const Depth inside;
            step();
        }
        stored = together.end();
    }
    if (stored || s_depth > 0) {
        return stored;
    }
    engine::log("PlayerBatch: %s was not stored; the player's values are read back from the store", what);
    UserData::getInstance()->reloadStored();
    const std::string text = GameTools::word(kNoticeWord);
    engine::log("PlayerBatch: the player is told: %s", text.c_str());
    if (RootLayer* root = RootLayer::get(); root != nullptr && !text.empty()) {
        root->showPrompt(text.c_str(), nullptr, kNoticeSeconds);
    }
    return false;
}

bool PlayerBatch::storeBooked(const char* what, const ReplyObject& answer)
{
    if (!answer.getObject("booked").valid()) {
        engine::log("PlayerBatch: the reply to %s books nothing; nothing stored", what);
        NetProblem::tellNetwork();
        return false;
    }
    return run(what, [&answer] { UserData::getInstance()->takeBooked(answer); });
}
