#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/widgets/Widget.h"
#include "game/core/GameTools.h"
#include "game/level/PauseLayer.h"
#include "game/player/UserData.h"
#include "game/root/GameScene.h"
#include "game/screens/home/ShengJi.h"
#include "game/screens/shop/ShenmiLayer.h"
#include "tests/render/game/root/RootLayerTest.h"

namespace {

using engine::ui::Widget;

// A row of tests/fixtures/paid_buttons.txt: a button that spends, and the screen it is on.
struct PaidRow {
    std::string screen;
    std::string button;
};

void PrintTo(const PaidRow& row, std::ostream* out)
{
    *out << row.screen << " " << row.button;
}

std::vector<PaidRow> paidRows()
{
    std::vector<PaidRow> rows;
    std::ifstream file(TEST_FIXTURES_DIR "/paid_buttons.txt");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        PaidRow row;
        // "-": a button that shows with its own entrance, not on a screen opened here.
        if (line.empty() || line[0] == '#' || !(fields >> row.screen >> row.button) || row.screen == "-") {
            continue;
        }
        rows.push_back(row);
    }
    return rows;
}

std::string rowName(const testing::TestParamInfo<PaidRow>& info)
{
    std::string name = info.param.screen + "_" + info.param.button;
    for (char& c : name) {
        c = c == '/' ? '_' : c;
    }
    return name;
}

void collect(engine::Node* under, const std::string& name, std::vector<Widget*>& found)
{
    if (under == nullptr) {
        return;
    }
    if (auto* widget = dynamic_cast<Widget*>(under); widget != nullptr && widget->getName() == name) {
        found.push_back(widget);
    }
    for (engine::Node* child : under->getChildren()) {
        collect(child, name, found);
    }
}

// Each button of the table, on its screen just opened with a full purse, takes no tap in
// the first frame it shows: the tap spends no diamond, coin or stamina and asks the
// server nothing. Every button of that name on the screen waits.
class PaidButtonsTest : public roottest::RootLayerTest, public testing::WithParamInterface<PaidRow> {
protected:
    void SetUp() override
    {
        RootLayerTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        player = UserData::getInstance();
        player->setGuankaTh(12);
        player->serverTime = now;
        player->setUserID(7);
        loadToMenu();
        player->addZuanshi(99999 - player->getZuanshi());
        player->addJinbi(999999 - player->getJinbi());
        player->addTili(30 - player->getTili());
    }

    // The screen opened, as far as the first frame it shows; the node it stands under.
    engine::Node* open(const std::string& screen)
    {
        const std::map<std::string, std::function<engine::Node*()>> openers = {
            {"level_start", [this]() -> engine::Node* { root->showGuankaInfo(1); return root->getPauseLayer(); }},
            {"revive", [this]() -> engine::Node* { root->showFuhuo(120, 4, 3, 3, 1); return root->getPauseLayer(); }},
            {"restock", [this]() -> engine::Node* { root->showBuchong(5); return root->getPauseLayer(); }},
            {"missing_food", [this]() -> engine::Node* { root->showPauseLayer(4); return root->getPauseLayer(); }},
            {"upgrades", [this]() -> engine::Node* { root->createShengJi(); return root->getShengJi(); }},
            {"garden", [this]() -> engine::Node* { root->showZhuangYuan(); return root; }},
            {"chests", [this]() -> engine::Node* { root->showBaoXiang(); return root; }},
            {"market", [this]() -> engine::Node* { return openMarket(); }},
            {"item_shop", [this]() -> engine::Node* { root->showDaojuShop(root, 0); return root; }},
            {"vip", [this]() -> engine::Node* { root->showShopScene(nullptr); return root; }},
            {"stamina", [this]() -> engine::Node* { return root->showTiLi(); }},
            {"slot_machine", [this]() -> engine::Node* { root->showChouZuanShi(); return root; }},
            {"coin_shortage", [this]() -> engine::Node* { root->showJinbiBuzu(false); return root; }},
            {"value_packs", [this]() -> engine::Node* { root->showChaoZhiTaoCan(); return root; }},
        };
        const auto opener = openers.find(screen);
        if (opener == openers.end()) {
            ADD_FAILURE() << "no way to open the screen " << screen;
            return nullptr;
        }
        engine::Node* under = opener->second();
        advance(0.0f);
        return under;
    }

    // The market of this period, its offers known.
    engine::Node* openMarket()
    {
        const int interval = 10800;
        player->serverTime = 2 * interval;
        player->shenmiId = 2;
        player->shenmiJiange = interval;
        for (auto& page : player->shenmiGoods) {
            for (int k = 0; k < ShenmiLayer::kSlots; ++k) {
                page[static_cast<size_t>(k)] = marketSlot{k + 1, 0};
            }
        }
        root->showShenmi();
        return root->getShenmi();
    }

    // What a tap could spend or start.
    std::string purse() const
    {
        return "diamonds " + std::to_string(player->getZuanshi()) + ", coins " + std::to_string(player->getJinbi()) +
               ", stamina " + std::to_string(player->getTili()) + ", requests " + std::to_string(net.count());
    }

    UserData* player = nullptr;
};

TEST_P(PaidButtonsTest, TakesNoTapInTheFirstFrameItShows)
{
    const PaidRow& row = GetParam();
    // "<screen>/<node>": the button is looked up under that node of the screen only.
    const size_t slash = row.screen.find('/');
    engine::Node* under = open(row.screen.substr(0, slash));
    if (under != nullptr && slash != std::string::npos) {
        under = find(under, row.screen.substr(slash + 1));
    }
    ASSERT_NE(under, nullptr) << row.screen;
    std::vector<Widget*> buttons;
    collect(under, row.button, buttons);
    ASSERT_FALSE(buttons.empty()) << row.button << " is not on the screen " << row.screen;
    for (size_t k = 0; k < buttons.size(); ++k) {
        EXPECT_TRUE(buttons[k]->hasTouchGate()) << row.button << " #" << k << " has no wait";
    }

    // The first of them that takes touches comes on screen (its panel shows, as a tap
    // or a reply would show it) and a finger taps it in that very frame.
    Widget* button = buttons.front();
    for (Widget* candidate : buttons) {
        if (candidate->isTouchEnabled()) {
            button = candidate;
            break;
        }
    }
    for (engine::Node* node = button; node != nullptr && node != root; node = node->getParent()) {
        node->setVisible(true);
    }
    advance(0.0f);
    net.clear();
    const std::string before = purse();
    const engine::Size size = button->getContentSize();
    tap(button->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f)));
    advance(0.0f);
    EXPECT_EQ(purse(), before) << "a tap on " << row.button << " in its first frame";
    EXPECT_NE(button->touchGateRefusal(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, PaidButtonsTest, testing::ValuesIn(paidRows()), rowName);

} // namespace
