/*
 * Walks the running scene once and logs a line for each entry that WidgetBoxes yields. The walk
 * gets a callback that supplies boxes for pictures that are no widgets: armatures, bones and
 * darkenings. Each entry then gets its class from kindOf and its key=value details from detailsOf.
 * The same two tests, shownSkin for bones and isDarkening for coloured layers, serve both the
 * boxes and the details, so a change to either shifts which lines appear as well as what they say.
 */
#include "app/LayoutReport.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/core/AffineTransform.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/director/Director.h"
#include "engine/editor-data/Armature.h"
#include "engine/editor-data/Bone.h"
#include "engine/editor-data/DisplayManager.h"
#include "engine/editor-data/Skin.h"
#include "engine/platform/Device.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/TextAtlas.h"
#include "engine/widgets/TextBMFont.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetBoxes.h"

namespace {

// Maps the node's own rectangle, from (0, 0) to its size, into world space. A Rect holds only an
// origin and a size, so a turned picture is reported by an upright box.
engine::Rect worldBox(const engine::Node* node, const engine::Size& size)
{
    return engine::applyMatrixToRect(engine::Rect(0.0f, 0.0f, size.width, size.height), node->getNodeToWorldTransform());
}

// The skin a bone shows when it draws a picture a player can see, else null.
editor::Skin* shownSkin(editor::Bone* bone)
{
    // Null is allowed because callers pass the result of a dynamic_cast, which is null for a child
    // that is no bone.
    if (bone == nullptr || bone->getDisplayRenderNodeType() != editor::DisplayType::SPRITE) {
        return nullptr;
    }
    auto* skin = dynamic_cast<editor::Skin*>(bone->getDisplayRenderNode());
    if (skin == nullptr || !bone->getDisplayManager()->isVisible() || !skin->isVisible() || skin->getOpacity() == 0) {
        return nullptr;
    }
    // Both sides must be small for the picture to be dropped: 2 x 2 is skipped, while a thin 2 x
    // 40 strip still counts.
    const engine::Size& size = skin->getContentSize();
    // A bone at rest shows a picture of a point or two that draws nothing.
    if (size.width <= 2.0f && size.height <= 2.0f) {
        return nullptr;
    }
    return skin;
}

// The box may be written even when the result is false, for instance for a skin scaled to zero
// width, so callers use it only on true.
bool boneBox(editor::Bone* bone, engine::Rect& box)
{
    editor::Skin* skin = shownSkin(bone);
    if (skin == nullptr) {
        return false;
    }
    box = worldBox(skin, skin->getContentSize());
    return box.size.width > 0.0f && box.size.height > 0.0f;
}

// The smallest box around both. Rect takes a width and height, so the left and bottom are
// subtracted from the far edges: (10,10,20,20) with (25,0,10,15) gives (10,0,25,30).
engine::Rect joinedBox(const engine::Rect& a, const engine::Rect& b)
{
    const float left = std::min(a.getMinX(), b.getMinX());
    const float bottom = std::min(a.getMinY(), b.getMinY());
    return engine::Rect(left, bottom, std::max(a.getMaxX(), b.getMaxX()) - left, std::max(a.getMaxY(), b.getMaxY()) - bottom);
}

// An armature's box in world space: what its shown bone pictures draw (a sign that
// swings over the level, say). False when it draws nothing.
bool armatureBox(editor::Armature* armature, engine::Rect& box)
{
    bool any = false;
    for (engine::Node* child : armature->getChildren()) {
        engine::Rect part;
        if (!boneBox(dynamic_cast<editor::Bone*>(child), part)) {
            continue;
        }
        // The first part replaces whatever the caller's box held; joining with it would stretch
        // the result to an unrelated rectangle.
        box = any ? joinedBox(box, part) : part;
        any = true;
    }
    return any;
}

// Looks at the layer's own visibility and opacity only, not at those of its parents.
bool isDarkening(const engine::Node* node)
{
    return dynamic_cast<const engine::LayerColor*>(node) != nullptr && node->isVisible() && node->getOpacity() > 0;
}

// A darkening: a coloured layer, or one seen around the hole of an inverted clipping
// node (a guide's mask), with the box the coloured layer covers.
bool maskBox(engine::Node* node, engine::Rect& box)
{
    // A layer directly under a clipping node is left out here, since an inverted clipper reports
    // it below as its own mask; otherwise one darkening would be listed twice.
    if (isDarkening(node) && dynamic_cast<engine::ClippingNode*>(node->getParent()) == nullptr) {
        box = worldBox(node, node->getContentSize());
        return true;
    }
    auto* clipper = dynamic_cast<engine::ClippingNode*>(node);
    if (clipper == nullptr || !clipper->isInverted()) {
        return false;
    }
    // The first darkening child gives the box; an inverted clipper without one is no mask.
    for (engine::Node* child : clipper->getChildren()) {
        if (isDarkening(child)) {
            box = worldBox(child, child->getContentSize());
            return true;
        }
    }
    return false;
}

// "Mask" is what remains after the other tests, which holds because the picture callback accepts
// only armatures, bones and darkenings besides widgets. A new kind of picture needs its own test
// here.
std::string kindOf(const engine::ui::WidgetBoxes::Entry& entry)
{
    if (entry.widget != nullptr) {
        return entry.widget->getDescription();
    }
    if (dynamic_cast<editor::Armature*>(entry.node) != nullptr) {
        return "Armature";
    }
    return dynamic_cast<editor::Bone*>(entry.node) != nullptr ? "Bone" : "Mask";
}

std::string number(float value)
{
    return engine::formatString("%.1f", value);
}

std::string rectText(const engine::Rect& r)
{
    return number(r.origin.x) + "," + number(r.origin.y) + "," + number(r.size.width) + "," + number(r.size.height);
}

// How much one point of the node's own space measures in the window, across and up.
engine::Vec2 worldScale(const engine::Node* node)
{
    // (a, b) and (c, d) are where the unit steps across and up end, so their lengths are the scale
    // whatever the rotation. A node doubled and turned by 90 degrees has a = 0 and b = 2, which
    // still measures 2.
    const engine::AffineTransform t = node->getNodeToWorldAffineTransform();
    return engine::Vec2(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
}

std::string pictureDetails(const std::string& file, bool scale9, const engine::Rect& caps, const engine::Node* node)
{
    if (file.empty()) {
        return "";
    }
    std::string text = "pic=" + file;
    if (scale9) {
        // Written in percent, since one decimal of the plain factor would be too coarse: 0.75
        // becomes 75.0.
        const engine::Vec2 scale = worldScale(node);
        text += ";cap=" + rectText(caps) + ";scale=" + number(scale.x * 100.0f) + "," + number(scale.y * 100.0f);
    }
    return text;
}

// A text of symbols alone has no letter to measure: no glyph then.
std::string letterText(float tallest, int lines, int last, const engine::Node* label)
{
    // A letter 20 points tall at a vertical scale of 1.5, in two lines with five letters in the
    // last, gives "glyph=30.0;lines=2;last=5".
    const std::string counts = "lines=" + std::to_string(lines) + ";last=" + std::to_string(last);
    return tallest > 0.0f ? "glyph=" + number(tallest * worldScale(label).y) + ";" + counts : counts;
}

// A system-font text is one picture: its lines are those the platform lays out.
std::string systemFontLetters(engine::Label* label)
{
    label->getContentSize(); // lays a changed text out first
    const engine::Device::TextLines found =
        engine::Texture2D::linesForString(label->getString().c_str(), label->getFontDefinition());
    return found.lines == 0 ? "" : letterText(found.tallestLetter, found.lines, found.lastLineLetters, label);
}

// The tallest drawn letter in window points, the lines and the letters of the last line.
std::string letterDetails(engine::Node* renderer)
{
    auto* label = dynamic_cast<engine::Label*>(renderer);
    if (label == nullptr || label->getString().empty()) {
        return "";
    }
    if (label->getLabelType() == engine::Label::LabelType::STRING_TEXTURE) {
        return systemFontLetters(label);
    }
    const std::vector<engine::Label::LetterInfo>& letters = label->getLettersInfo();
    // The smaller of the two counts keeps the loops within the letter list and within the current
    // text.
    const size_t count = std::min(letters.size(), static_cast<size_t>(label->getStringLength()));
    float tallest = 0.0f;
    // Each distinct height, rounded to a whole number, counts as one line: letters at 40.2 and
    // 39.9 both fall on 40. The set is sorted, so its first element is the lowest line.
    std::set<int> lines;
    for (size_t i = 0; i < count; ++i) {
        if (letters[i].def.valid && letters[i].def.width > 0.0f) {
            tallest = std::max(tallest, letters[i].def.height);
            lines.insert(static_cast<int>(std::lround(letters[i].position.y)));
        }
    }
    // Without a drawn letter there is no lowest line, and reading the first element of an empty
    // set below would be undefined.
    if (lines.empty()) {
        return "";
    }
    // A second pass is needed because the lowest line is known only once all letters were seen.
    // With y growing upward, lines at 60, 40 and 20 make 20 the last.
    int last = 0;
    for (size_t i = 0; i < count; ++i) {
        if (letters[i].def.valid && letters[i].def.width > 0.0f
            && static_cast<int>(std::lround(letters[i].position.y)) == *lines.begin()) {
            ++last;
        }
    }
    return letterText(tallest, static_cast<int>(lines.size()), last, label);
}

// Puts the ";" only between two texts that both have content, so no stray separator appears.
std::string joined(const std::string& a, const std::string& b)
{
    return a.empty() ? b : (b.empty() ? a : a + ";" + b);
}

// key=value pairs for the layout check: a picture and its nine-slice caps, a text's
// letters, a mask's hole and darkness; "-" for none.
std::string detailsOf(const engine::ui::WidgetBoxes::Entry& entry)
{
    // The first matching branch wins, widgets before bare nodes. An armature matches none and ends
    // as "-"; its pictures are named on the lines of its bones.
    std::string text;
    if (auto* image = dynamic_cast<engine::ui::ImageView*>(entry.widget)) {
        text = pictureDetails(image->getTextureFile(), image->isScale9Enabled(), image->getCapInsets(), image);
    } else if (auto* panel = dynamic_cast<engine::ui::Layout*>(entry.widget)) {
        text = pictureDetails(panel->getBackGroundImageFileName(), panel->isBackGroundImageScale9Enabled(),
            panel->getBackGroundImageCapInsets(), panel);
    } else if (auto* atlas = dynamic_cast<engine::ui::TextAtlas*>(entry.widget)) {
        text = joined("pic=" + atlas->getCharMapFile(), letterDetails(atlas->getVirtualRenderer()));
    } else if (entry.widget != nullptr && entry.widget->getDescription().rfind("Label", 0) == 0) {
        // The rfind from position 0 matches only at the start, so this takes descriptions that
        // begin with "Label".
        text = letterDetails(entry.widget->getVirtualRenderer());
    } else if (auto* button = dynamic_cast<engine::ui::Button*>(entry.widget)) {
        // A title is read as a label is; a button without one makes no label for it.
        text = button->getTitleText().empty() ? "" : letterDetails(button->getTitleRenderer());
    } else if (auto* bone = dynamic_cast<editor::Bone*>(entry.node)) {
        if (editor::Skin* skin = shownSkin(bone)) {
            text = "pic=" + skin->getDisplayName();
        }
    } else if (auto* clipper = dynamic_cast<engine::ClippingNode*>(entry.node)) {
        for (engine::Node* child : clipper->getChildren()) {
            if (isDarkening(child)) {
                text = "dim=" + std::to_string(child->getDisplayedOpacity());
            }
        }
        if (engine::Node* stencil = clipper->getStencil()) {
            // The hole is the stencil's whole box in world space, not the outline of its shape.
            text = joined(text, "hole=" + rectText(worldBox(stencil, stencil->getContentSize())));
        }
    } else if (entry.node != nullptr && entry.widget == nullptr && isDarkening(entry.node)) {
        text = "dim=" + std::to_string(entry.node->getDisplayedOpacity());
    }
    return text.empty() ? "-" : text;
}

} // namespace

void LayoutReport::logRunningScene()
{
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    int count = 0;
    if (scene != nullptr) {
        const engine::Size window = director->getWinSize();
        // Returns true with the box filled for a node that draws a picture, and false for one to
        // leave out.
        const auto picture = [](engine::Node* node, engine::Rect& box) {
            if (auto* armature = dynamic_cast<editor::Armature*>(node)) {
                return armatureBox(armature, box);
            }
            if (auto* bone = dynamic_cast<editor::Bone*>(node)) {
                return boneBox(bone, box);
            }
            return maskBox(node, box);
        };
        for (const auto& entry : engine::ui::WidgetBoxes::inDrawingOrder(
                 scene, engine::Rect(0.0f, 0.0f, window.width, window.height), picture)) {
            const std::string& name = entry.node->getName();
            // The strings made for this call live until the whole statement ends, so their c_str()
            // pointers stay valid while the line is logged. An unnamed node prints "?" to keep its
            // column filled.
            engine::log("layout: %d %d %s %s %.1f %.1f %.1f %.1f %s %s", entry.index, entry.parent,
                kindOf(entry).c_str(), name.empty() ? "?" : name.c_str(), entry.box.origin.x, entry.box.origin.y,
                entry.box.size.width, entry.box.size.height, entry.flags.c_str(), detailsOf(entry).c_str());
            ++count;
        }
    }
    // Logged without a running scene too, as "end 0", so a reader waiting for the closing line
    // gets one.
    engine::log("layout: end %d", count);
}
