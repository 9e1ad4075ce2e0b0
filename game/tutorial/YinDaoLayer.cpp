/*
 * Builds the tutorial's dialogue from the layout file and shows its lines page by page. init puts
 * animated speakers and text holders beside the layout's placeholders. After that setLayer picks
 * the page, and the hint, box and text helpers build their widget names from it, so the page has
 * to be chosen before its line is shown. A line goes either into the page's label or, in coloured
 * pieces, into the holder at the label's place, and showing one form puts the other away. Button
 * taps lead on to GuideManage or the root layer.
 */
#include "game/tutorial/YinDaoLayer.h"

#include "engine/core/Color3B.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/GUIReader.h"
#include "engine/widgets/RichElementText.h"
#include "engine/widgets/RichText.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/core/ActionManage.h"
#include "game/core/GameTools.h"
#include "game/core/RootLayer.h"
#include "game/tutorial/GuideManage.h"
#include "game/core/Sound.h"
#include "game/player/UserData.h"

namespace {

using engine::formatString;
using engine::ui::Widget;

const engine::Color3B kNormalColour(110, 77, 77);
const engine::Color3B kHighlightColour(255, 69, 19);

// The speakers: the placeholder image, the armature that stands in for it, the figure of
// ActionManage's pool, and the page.
struct Speaker {
    const char* placeholder;
    const char* armature;
    // An index into the pool, not the page number: page 1 uses figure 3 and page 2 uses figure 0.
    int figure;
};
// playOn searches these rows by armature name, so their order is free, but a speaker without a row
// cannot be played through it.
const Speaker kSpeakers[] = {
    {"Image_1_renwu", "armature_1_renwu", 3},
    {"Image_2_baozhi", "armature_baozhi", 0},
    {"Image_4_nvpu", "armature_4_np", 1},
    {"Image_5_nvpu", "armature_5_np", 2},
    {"Image_6_nvpu", "armature_6_np", 4},
};
// After a level lost by far: upgrades make the guests happier.
const char* const kFarHint = "shengjiwenzi_1";

// The pages whose text can be rich.
const int kRichPages[] = {1, 4, 6};

// The node's bounding box in world space.
engine::Rect worldBoxOf(const engine::Node* node)
{
    const engine::Rect local = node->getBoundingBox();
    const engine::Node* parent = node->getParent();
    if (parent == nullptr) {
        return local;
    }
    // Two opposite corners go through the parent's transform, which fits parents that are moved or
    // scaled but not turned. A box at (10, 20) of 30 by 40, in a parent scaled by 2 with its
    // corner at (100, 0), has corners (120, 40) and (180, 120), so it comes out as 60 by 80.
    const engine::Vec2 low = parent->convertToWorldSpace(local.origin);
    const engine::Vec2 high = parent->convertToWorldSpace(engine::Vec2(local.getMaxX(), local.getMaxY()));
    return engine::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

bool isEnd(editor::MovementEventType type)
{
    // A movement that plays once reports COMPLETE and a looping one LOOP_COMPLETE after each pass;
    // either counts as an end.
    return type == editor::MovementEventType::COMPLETE || type == editor::MovementEventType::LOOP_COMPLETE;
}

} // namespace

YinDaoLayer* YinDaoLayer::create()
{
    return engine::createAutoreleased<YinDaoLayer>();
}

bool YinDaoLayer::init()
{
    if (!MenuLayer::init()) {
        return false;
    }
    rootWidget = editor::GUIReader::getInstance()->widgetFromJsonFile(kLayoutFile);
    if (rootWidget == nullptr) {
        engine::log("YinDaoLayer: no \"%s\"; the tutorial has no dialogue", kLayoutFile);
        return false;
    }
    rootWidget->setTag(kRootTag);
    addChild(rootWidget);
    for (const char* name : {"Button_5_buyong", "Button_5_jiaoxue", "Button_3_shengji", "Button_3_guanbi"}) {
        if (Widget* button = seek(name)) {
            button->addTouchEventListener(
                [this](engine::Ref* sender, Widget::TouchEventType type) { buttonCallBack(sender, type); });
        }
    }
    for (const Speaker& speaker : kSpeakers) {
        addSpeaker(speaker.placeholder, speaker.armature, speaker.figure);
    }
    for (int rich : kRichPages) {
        addTextHolder(rich);
    }
    // Kept before showLostHint can overwrite the label; without the label closeHint stays empty.
    if (const auto* line = dynamic_cast<const engine::ui::Text*>(seek("Label_dhk_str_3"))) {
        closeHint = line->getString();
    }
    return true;
}

void YinDaoLayer::showLostHint(bool close)
{
    setLayer(3);
    if (auto* line = dynamic_cast<engine::ui::Text*>(seek("Label_dhk_str_3"))) {
        // Both cases write the label, since an earlier call may have left the other line there.
        line->setString(close ? closeHint : GameTools::word(kFarHint));
    }
}

Widget* YinDaoLayer::seek(const std::string& name) const
{
    Widget* found = rootWidget != nullptr ? engine::ui::WidgetSeek::findByName(rootWidget, name) : nullptr;
    if (found == nullptr) {
        engine::log("YinDaoLayer: the dialogue layout has no \"%s\"", name.c_str());
    }
    return found;
}

std::vector<engine::Rect> YinDaoLayer::shownBoxes() const
{
    std::vector<engine::Rect> boxes;
    if (!isVisible()) {
        return boxes;
    }
    Widget* panel = seek(formatString("Panel_view_yin0%d", page));
    if (panel == nullptr) {
        return boxes;
    }
    for (const engine::Node* piece : panel->getChildren()) {
        // Hidden pieces get an empty box, and the test below drops them together with pieces that
        // have no area.
        const engine::Rect box = piece->isVisible() ? worldBoxOf(piece) : engine::Rect::ZERO;
        if (box.size.width > 0.0f && box.size.height > 0.0f) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

void YinDaoLayer::addSpeaker(const std::string& placeholder, const std::string& name, int figure)
{
    Widget* image = seek(placeholder);
    editor::Armature* armature = ActionManage::getInstance()->getRenwuArmature(figure);
    if (image == nullptr || armature == nullptr || image->getParent() == nullptr) {
        engine::log("YinDaoLayer: speaker \"%s\" stays a picture", name.c_str());
        return;
    }
    armature->setName(name);
    // The figure gets the picture's parent, place and z order; sibling relies on the shared parent
    // to find it again by name.
    armature->setPosition(image->getPosition());
    image->getParent()->addChild(armature, image->getLocalZOrder());
}

void YinDaoLayer::addTextHolder(int onPage)
{
    Widget* label = seek(formatString("Label_dhk_str_%d", onPage));
    if (label == nullptr || label->getParent() == nullptr) {
        return;
    }
    // Hidden until a plain line needs it; showDuiHua shows it again.
    label->setVisible(false);
    engine::Node* holder = engine::Node::create();
    holder->setName(formatString("dhk_str_%d", onPage));
    const engine::Size size = label->getContentSize();
    // The holder's origin is the label's lower-left corner, taking the label's position as its
    // centre. A label of 200 by 60 at (300, 100) puts the holder at (200, 70); showPieces then
    // places its text at (100, 30) inside it, which is the label's centre again.
    holder->setPosition(label->getPosition() - engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    label->getParent()->addChild(holder, label->getLocalZOrder());
}

engine::Node* YinDaoLayer::sibling(const std::string& widget, const std::string& name) const
{
    Widget* placeholder = seek(widget);
    if (placeholder == nullptr || placeholder->getParent() == nullptr) {
        return nullptr;
    }
    return placeholder->getParent()->getChildByName(name);
}

void YinDaoLayer::playOn(const std::string& armature, const std::string& movement) const
{
    // The row gives the placeholder through which sibling reaches the figure. A name without a
    // row, such as the armature_3_np that page 3 would ask for, runs through the loop to the last
    // log line.
    for (const Speaker& speaker : kSpeakers) {
        if (armature != speaker.armature) {
            continue;
        }
        if (auto* figure = dynamic_cast<editor::Armature*>(sibling(speaker.placeholder, armature))) {
            figure->getAnimation()->play(movement);
        } else {
            engine::log("YinDaoLayer: no speaker \"%s\" to play \"%s\"", armature.c_str(), movement.c_str());
        }
        return;
    }
    engine::log("YinDaoLayer: page %d has no speaker to play \"%s\"", page, movement.c_str());
}

void YinDaoLayer::setLayer(int shown)
{
    // Set first, because the names built below and the later hint, box and text calls depend on
    // it.
    page = shown;
    for (int p = 1; p <= kPages; ++p) {
        if (Widget* panel = seek(formatString("Panel_view_yin0%d", p))) {
            panel->setVisible(p == page);
        }
    }
    switch (page) {
    case 1:
        if (Widget* image = seek("Image_1_renwu")) {
            image->setVisible(false);
        }
        playOn("armature_1_renwu", "yindaomeishi");
        break;
    case 2: {
        if (Widget* image = seek("Image_2_baozhi")) {
            image->setVisible(false);
        }
        playSound("baozhi", false);
        Widget* hint = seek("Image_2_renyijian");
        if (hint != nullptr) {
            hint->setVisible(false);
        }
        auto* paper = dynamic_cast<editor::Armature*>(sibling("Image_2_baozhi", "armature_baozhi"));
        if (paper != nullptr) {
            paper->getAnimation()->play("baozhi");
            // The hint waits for the first end of the movement, looped or not. The callback keeps
            // the pointer found above, so the hint widget has to live as long as the callback can
            // run.
            paper->getAnimation()->setMovementEventCallFunc(
                [hint](editor::Armature*, editor::MovementEventType type, const std::string&) {
                    if (isEnd(type) && hint != nullptr) {
                        hint->setVisible(true);
                    }
                });
        }
        break;
    }
    case 4:
    case 5:
        if (Widget* image = seek(formatString("Image_%d_nvpu", page))) {
            image->setVisible(false);
        }
        playOn(formatString("armature_%d_np", page), "yindao01");
        break;
    case 6:
        // The guest's figure speaks here, moved by each line: the picture it stands in
        // for would show behind it.
        if (Widget* image = seek("Image_6_nvpu")) {
            image->setVisible(false);
        }
        break;
    default:
        break;
    }
}

void YinDaoLayer::setHint(bool hint)
{
    if (Widget* image = seek(formatString("Image_%d_renyijian", page))) {
        image->setVisible(hint);
    }
}

void YinDaoLayer::showBox(bool shown)
{
    if (Widget* box = seek(formatString("Image_%d_box", page))) {
        box->setVisible(shown);
    }
}

void YinDaoLayer::showDuiHua(bool hint, const std::string& text, int)
{
    setHint(hint);
    // No words: the page's own art and speaker speak, without an empty speech box.
    showBox(!text.empty());
    auto* label = dynamic_cast<engine::ui::Text*>(seek(formatString("Label_dhk_str_%d", page)));
    if (label == nullptr) {
        return;
    }
    if (engine::Node* holder = label->getParent()->getChildByName(formatString("dhk_str_%d", page))) {
        // A rich text left by an earlier line lies at the label's place and would overlap the new
        // words.
        holder->removeChildByName(kRichTextName, true);
    }
    label->setVisible(true);
    label->setString(text);
}

void YinDaoLayer::showDuiHua(bool hint, const std::string& plain, const std::string& marked)
{
    const std::string pieces[] = {plain, marked};
    showPieces(hint, pieces, 2);
}

void YinDaoLayer::showDuiHua(bool hint, const std::string& plain, const std::string& marked,
    const std::string& after)
{
    const std::string pieces[] = {plain, marked, after};
    showPieces(hint, pieces, 3);
}

void YinDaoLayer::showDuiHua(bool hint, const std::string& movement, const std::string& plain,
    const std::string& marked, const std::string& after)
{
    // Only pages 4, 5 and 6 have a figure of this name; elsewhere playOn logs the miss, and the
    // pieces are still tried.
    playOn(formatString("armature_%d_np", page), movement);
    showDuiHua(hint, plain, marked, after);
}

void YinDaoLayer::showPieces(bool hint, const std::string* pieces, int count)
{
    setHint(hint);
    Widget* label = seek(formatString("Label_dhk_str_%d", page));
    // Only pages 1, 4 and 6 were given a holder. On another page a line in pieces sets the hint,
    // is logged and goes no further.
    engine::Node* holder =
        label != nullptr ? label->getParent()->getChildByName(formatString("dhk_str_%d", page)) : nullptr;
    if (holder == nullptr) {
        engine::log("YinDaoLayer: page %d has no place for rich text; the line is not shown", page);
        return;
    }
    label->setVisible(false);
    // An empty plain line may have hidden the box before.
    showBox(true);
    const engine::Size size = label->getContentSize();
    holder->removeChildByName(kRichTextName, true);
    engine::ui::RichText* rich = engine::ui::RichText::create();
    rich->setName(kRichTextName);
    // Keeps the size set next instead of fitting the text, so that long lines wrap within the
    // label's width.
    rich->ignoreContentAdaptWithSize(false);
    rich->setContentSize(size);
    rich->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    for (int i = 0; i < count; ++i) {
        // The middle piece is the one to notice.
        const engine::Color3B& colour = i == 1 ? kHighlightColour : kNormalColour;
        rich->pushBackElement(engine::ui::RichElementText::create(i + 1, colour, 255, pieces[i], "", kFontSize));
    }
    holder->addChild(rich, kRichTextZ);
}

void YinDaoLayer::buttonCallBack(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    auto* button = dynamic_cast<Widget*>(sender);
    // The earlier phases of a touch arrive here too; only its end on the button counts as a tap.
    if (type != Widget::TouchEventType::ENDED || button == nullptr) {
        return;
    }
    const std::string& name = button->getName();
    if (name == "Button_5_buyong") {
        GuideManage::getInstance()->nextStep();
    } else if (name == "Button_5_jiaoxue") {
        // Like the button above, this moves the guide on; it then also stores the number and has
        // the root layer, if there is one, start the level.
        GuideManage::getInstance()->nextStep();
        UserData::getInstance()->setYinDaoNum(1);
        if (RootLayer* root = RootLayer::get()) {
            root->startGuanka();
        }
    } else if (name == "Button_3_guanbi" || name == "Button_3_shengji") {
        playClickSound();
        // The z order is put back as the layer hides, so that a raised one does not last into the
        // next showing.
        setLocalZOrder(RootLayer::kZYinDao);
        setVisible(false);
        RootLayer* root = RootLayer::get();
        // Both buttons close the page; only this one opens the upgrade screen, once the page is
        // hidden.
        if (name == "Button_3_shengji" && root != nullptr) {
            root->createShengJi();
        }
    }
}
