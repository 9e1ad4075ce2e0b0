// Cooking on the play layer: the pot on the fire, matching it against the known
// recipes, the plate it becomes and the cooking bar.
#include <algorithm>
#include <array>
#include <climits>

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/ArmatureAnimation.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/LoadingBar.h"
#include "game/level/GameLayer.h"
#include "game/core/RootLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/data/SXmlManage.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

using engine::ui::Widget;

// What each ingredient looks like in the pot: its movement of "dhuoguo_02" and its
// depth among the others (soups at the bottom).
struct PotLook {
    const char* movement;
    int z;
};
// The index is the ingredient id, so row 0 only fills the place below the first valid id, as
// putInPot accepts 1 to kShiCaiIds. The rows must stay in id order.
const std::array<PotLook, GameLayer::kShiCaiIds + 1> kPotLooks{{
    {"", 0},
    {"diliaola", 0},
    {"diliaoqt", 0},
    {"clroupian", 5},
    {"clxia", 7},
    {"clyu", 2},
    {"clyudoufu", 8},
    {"clxiebang", 6},
    {"clxianggu", 9},
    {"clqingcai", 1},
    {"clxilanhua", 10},
    {"clluobo", 3},
    {"clxiangchang", 4},
}};

const char* const kPotArmature = "dhuoguo_02";
const char* const kFailedPlate = "dhuoguo/laguo023.png";
// A plate's tag packs dish * 1000000 + retail price * 1000 + cost price. Dish 12 with retail 45
// and cost 20 becomes 12045020; dividing by this factor gives the dish back, and the remainder by
// 1000 gives the cost.
const int kDishFactor = 1000000;
const int kCooker = 3;
const float kButtonDelay = 0.1f;
// The steam travels this far along the bar; the 6850 in updateCooking is half of it, times 100.
const int kBarWidth = 137;

// Expects a plain ingredient id. Pot entries have pinzhi added to them, so callers take the
// remainder by kPinzhi first.
bool isSoupBase(int id)
{
    return id == 1 || id == 2;
}

bool onLevelOne()
{
    return UserData::getInstance()->getDangqianGuanka() == 1;
}

} // namespace

// Refusals come before any change: an unknown id is logged, and a repeated ingredient or a pot
// with kPotSides sides only brings up the prompt. After that the ingredient counts as in the pot
// even if its picture cannot be made, since matching reads potShiCai and not the scene.
void GameLayer::putInPot(int id)
{
    if (id < 1 || id > kShiCaiIds) {
        engine::log("GameLayer: no ingredient %d to put into the pot", id);
        return;
    }
    const bool held = std::any_of(potShiCai.begin(), potShiCai.end(), [id](int entry) { return entry % kPinzhi == id; });
    const auto sides =
        std::count_if(potShiCai.begin(), potShiCai.end(), [](int entry) { return !isSoupBase(entry % kPinzhi); });
    if (held || sides >= kPotSides) {
        showPotPrompt("shicaiguoduo");
        return;
    }
    potShiCai.push_back(pinzhi + id);
    const PotLook& look = kPotLooks[static_cast<size_t>(id)];
    editor::Armature* item = editor::Armature::create(kPotArmature);
    Widget* cooker = seek("Image_dcl");
    if (item != nullptr && cooker != nullptr) {
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setTag(id);
        item->setPosition(potBase != nullptr ? potBase->getPosition() : engine::Vec2::ZERO);
        cooker->addChild(item, look.z);
        item->getAnimation()->play(look.movement);
    } else if (item == nullptr) {
        engine::log("GameLayer: no armature %s; ingredient %d goes into the pot unseen", kPotArmature, id);
    }
    // Only sides are taken from the player's stock, one for each that goes in; soup bases cost no
    // stock. The count changes before updateShiCai runs.
    if (!isSoupBase(id)) {
        UserData::getInstance()->addShicai(id, -1);
        updateShiCai(id);
    }
}

// A pot that matches a dish starts the cooking clock, and its plate waits in cookingPlate until
// finishCooking; the ingredients stay in the pot meanwhile. A pot that matches nothing is emptied
// at once and its failed plate is queued without any cooking time.
void GameLayer::cookPot()
{
    if (potShiCai.empty()) {
        return;
    }
    // Waiting, cooking and moving plates all count towards the limit. Room is made before the
    // match is known because a failed pot brings a plate too.
    if (queuedPlates.size() + cookingPlate.size() + beltPlates.size() >= static_cast<size_t>(kMaxPlates)) {
        showPotPrompt("huoguotihuan");
        dropOldestPlate();
    }
    const int dish = matchDish();
    if (dish != 0) {
        // Pots made while the guide runs do not count. Once level1Made is above 0,
        // runTutorialClock no longer restarts the level's clock.
        if (onLevelOne() && !UserData::getInstance()->getIsYinDao()) {
            ++level1Made;
        }
        cookingDish = dish;
        // Searched from the back to agree with matchRecipe, where the last fitting recipe wins.
        const auto recipe = std::find_if(
            knownCaipu.rbegin(), knownCaipu.rend(), [dish](const caipuData& known) { return known.id == dish; });
        const std::string picture = recipe != knownCaipu.rend() ? recipe->tupian : std::string();
        engine::Sprite* plate = makePlate(engine::formatString("dhuoguo/%s.png", picture.c_str()),
            dish * kDishFactor + getPotPrice());
        if (plate != nullptr && cookingPlate.empty()) {
            cookingPlate.pushBack(plate);
        }
        if (cookBar != nullptr) {
            // Full from the start: the frame empties it as the pot cooks.
            if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(cookBar)) {
                bar->setPercent(100.0f);
            }
            cookBar->setVisible(true);
        }
        cooking = 1;
        playSound("zhizuo", false);
        lastPotShiCai = potShiCai;
        return;
    }
    clearHuoguo();
    clearShiCai();
    // Tag 0 marks a failed pot: it reads as dish 0, and offerPlate uses it to limit the plate to
    // two passes.
    if (engine::Sprite* plate = makePlate(kFailedPlate, 0)) {
        queuedPlates.pushBack(plate);
    }
    scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&GameLayer::resetZhizuoButton), kButtonDelay);
    playSound("zuocuo", false);
    if (onLevelOne()) {
        ++level1Wrong;
    }
}

// Plates join at the back, so the front one has been in its list longest. A plate still in
// cookingPlate is not touched, and with both lists empty nothing is dropped.
void GameLayer::dropOldestPlate()
{
    // With the belt empty every plate waits at its entry: the one waiting longest goes.
    engine::Vector<engine::Sprite*>& from = !beltPlates.empty() ? beltPlates : queuedPlates;
    if (from.empty()) {
        return;
    }
    engine::Sprite* oldest = from.front();
    oldest->removeFromParentAndCleanup(true);
    from.erase(0);
}

// Returns null when the picture is missing, so callers must check before they list the plate.
// Otherwise the plate is already in the scene at the belt entry, with the tag that later decides
// dish and price.
engine::Sprite* GameLayer::makePlate(const std::string& frame, int tag)
{
    engine::Sprite* plate = engine::Sprite::createWithSpriteFrameName(frame);
    if (plate == nullptr) {
        engine::log("GameLayer: no plate picture %s; the pot makes no plate", frame.c_str());
        return nullptr;
    }
    plate->setPosition(beltEntry);
    plate->setScale(kPlateScale);
    plate->setTag(tag);
    if (Widget* plates = seek("Panel_huoguo")) {
        plates->addChild(plate, kPlateZ);
    } else {
        addChild(plate, kPlateZ);
    }
    return plate;
}

int GameLayer::matchDish() const
{
    return matchRecipe(potShiCai, knownCaipu);
}

// Builds the pot a player would need from the offered ingredients and runs it through matchRecipe.
// The result must be this very dish: if a later recipe has the same ingredients, the pot would
// become that one instead. INT_MAX / kDishFactor is 2147, so 2146 is the highest id accepted,
// which leaves room for the price digits in the tag.
bool GameLayer::canCook(const caipuData& dish, const std::vector<int>& shiCai, const std::vector<caipuData>& known)
{
    const auto offered = [&shiCai](int id) { return std::find(shiCai.begin(), shiCai.end(), id) != shiCai.end(); };
    if (!isSoupBase(dish.guodi) || !offered(dish.guodi) || dish.sideIngredients.empty()
        || dish.sideIngredients.size() > static_cast<size_t>(kPotSides)) {
        return false;
    }
    std::vector<int> pot{dish.guodi};
    for (const int side : dish.sideIngredients) {
        const bool held = std::find(pot.begin(), pot.end(), side) != pot.end();
        if (side < 1 || side > kShiCaiIds || isSoupBase(side) || held || !offered(side)) {
            return false;
        }
        pot.push_back(side);
    }
    // The plate carries the dish in its tag.
    return dish.id > 0 && dish.id < INT_MAX / kDishFactor && matchRecipe(pot, known) == dish.id;
}

bool GameLayer::levelCanBeCooked() const
{
    const auto cookable = [this](const caipuData& dish) { return canCook(dish, levelShiCai, knownCaipu); };
    if (std::any_of(levelCaipu.begin(), levelCaipu.end(), cookable)) {
        return true;
    }
    engine::log("GameLayer: level %d has no dish a pot can make (%zu dishes from \"%s\")", levelData.guanka_id,
        levelCaipu.size(), levelData.huoguoleixing.c_str());
    return false;
}

// Returns 0 without a soup base or without sides. The order of the sides does not matter: a pot of
// 1, 7, 5 fits a recipe with guodi 1 and sides 5, 7.
int GameLayer::matchRecipe(const std::vector<int>& pot, const std::vector<caipuData>& recipes)
{
    int base = 0;
    std::vector<int> sides;
    for (const int entry : pot) {
        const int id = entry % kPinzhi;
        if (isSoupBase(id)) {
            base = id;
        } else {
            sides.push_back(id);
        }
    }
    if (base == 0 || sides.empty()) {
        return 0;
    }
    int dish = 0;
    for (const caipuData& recipe : recipes) {
        // The sizes must be compared first, because this form of std::is_permutation reads as many
        // elements from the recipe as there are sides.
        if (recipe.guodi == base && recipe.sideIngredients.size() == sides.size() &&
            std::is_permutation(sides.begin(), sides.end(), recipe.sideIngredients.begin())) {
            dish = recipe.id;
        }
    }
    return dish;
}

int GameLayer::getPotPrice() const
{
    return potPrice(potShiCai, SXmlManage::getInstance()->getXml(caipuData::kIngredientTable));
}

// Retail prices of 20 and 25 with costs of 8 and 12 give 45020. Each sum has to stay below 1000,
// or it spills into the next field of the plate's tag.
int GameLayer::potPrice(const std::vector<int>& pot, const SXml* ingredients)
{
    int retail = 0;
    int cost = 0;
    for (const int entry : pot) {
        retail += caipuData::retailPrice(ingredients, entry % kPinzhi);
        cost += caipuData::costPrice(ingredients, entry % kPinzhi);
    }
    return retail * 1000 + cost;
}

void GameLayer::finishCooking()
{
    setShiCaiTouch(true);
    scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&GameLayer::resetZhizuoButton), kButtonDelay);
    if (!cookingPlate.empty()) {
        // The queue takes the plate before cookingPlate is cleared, so it is in a list throughout.
        // If its picture could not be made, the pot ends without a plate.
        queuedPlates.pushBack(cookingPlate.front());
        cookingPlate.clear();
    }
    cookingDish = 0;
    clearHuoguo();
}

// The result is in microseconds. Level 10 at stage 2 takes 7.0 - 1.3 - 1.6 = 4.1 seconds, about
// 4100000. The minimum of 1 keeps the divisor in updateCooking above zero.
int GameLayer::cookingTime(int level, int stage)
{
    const double seconds = 7.0 - 0.13 * level - 0.8 * stage;
    return std::max(1, static_cast<int>(seconds * 1000000.0));
}

void GameLayer::updateCooking(float dt)
{
    if (cooking != 1) {
        return;
    }
    cookTime = static_cast<int>(static_cast<float>(cookTime) + dt * 1000000.0f);
    UserData* player = UserData::getInstance();
    const int total = cookingTime(player->getChuju(kCooker), player->getChujuJieduan(kCooker));
    // Percent still to cook: 2050000 of 4100000 leaves 50. A long last frame can push this below
    // 0, and then the bar is left as it is.
    const int left = 100 - static_cast<int>(static_cast<long long>(cookTime) * 100 / total);
    engine::Node* steam = cookBar != nullptr ? cookBar->getChildByTag(kCookParticleTag) : nullptr;
    if (left >= 0 && cookBar != nullptr) {
        if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(cookBar)) {
            bar->setPercent(static_cast<float>(left));
        }
        if (steam != nullptr) {
            // Offset from the middle of the bar: 100 left gives 68, 50 gives 0 and 0 gives -68, so
            // the steam follows the shrinking end.
            steam->setPosition(cookBar->getPositionX() + static_cast<float>((kBarWidth * left - 6850) / 100),
                cookBar->getPositionY());
        }
    }
    if (cookTime < total) {
        return;
    }
    if (steam != nullptr) {
        steam->setPositionX(cookBar->getPositionX() + 68.0f);
    }
    if (cookBar != nullptr) {
        cookBar->setVisible(false);
    }
    cooking = 0;
    cookTime = 0;
    finishCooking();
    // Must come before the success sound, which it would otherwise cut off as well.
    stopAllSounds();
    playSound("chenggong", false);
    if (player->getIsYinDao() && onLevelOne()) {
        if (RootLayer* root = RootLayer::get()) {
            root->pauseGameLayer(true);
        }
        GuideManage::getInstance()->nextStep();
    }
}
