#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/text/LabelProtocol.h"
#include "engine/widgets/Widget.h"
#include "game/core/PromptBubble.h"
#include "game/player/UserData.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace decorationtest {

// The main menu of a player at a level, on the server clock of the test, with the screens
// that sell and place decorations reached by real taps.
class DecorationScreenTest : public roottest::RootLayerTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    // The menu for a player at that level.
    void startAt(int level)
    {
        player = UserData::getInstance();
        player->setGuankaTh(level);
        player->serverTime = now;
        loadToMenu();
    }
    // Frames pass and one is drawn: the clipped pages place their touch areas when drawn.
    void settle()
    {
        advance(kFrame, 20);
        renderFrame(scene);
    }
    static bool shown(const engine::ui::Widget* widget)
    {
        for (const engine::Node* node = widget; node != nullptr; node = node->getParent()) {
            if (!node->isVisible()) {
                return false;
            }
        }
        return widget != nullptr;
    }
    // The owned decoration id with its rental seconds, its clock started or not.
    void own(int id, int seconds, bool started)
    {
        player->addZhuangshiShijian(id, static_cast<float>(seconds));
        if (started) {
            player->startZhuangshiShijian(id);
        }
    }
    // Every label text in the prompt bubbles of the scene, '|' after each.
    std::string prompts() const
    {
        std::string texts;
        collect(scene, texts, false);
        return texts;
    }

    UserData* player = nullptr;

private:
    static void collect(const engine::Node* under, std::string& out, bool inBubble)
    {
        for (const engine::Node* child : under->getChildren()) {
            const bool bubble = inBubble || dynamic_cast<const PromptBubble*>(child) != nullptr;
            if (const auto* label = dynamic_cast<const engine::LabelProtocol*>(child); label != nullptr && bubble) {
                out += label->getString() + "|";
            }
            collect(child, out, bubble);
        }
    }
};

} // namespace decorationtest
