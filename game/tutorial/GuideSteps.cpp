/*
 * Turns a guide step into what the player sees: its line of dialogue and a copy of the widget it
 * is about. say passes the running guide and step to sayRow, where the row's form decides which
 * cells are read and which dialogue call gets them. widgetIn finds a widget, and liftCopy accepts
 * its null result. No state is kept here; a miss ends in a log line.
 */
#include "game/tutorial/GuideSteps.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/scene/Node.h"
#include "engine/widgets/WidgetSeek.h"
#include "game/tutorial/GuideForms.h"
#include "game/tutorial/GuideLayer.h"

using engine::ui::Widget;

void GuideSteps::say(GuideManage* guide, bool hint, const engine::Vec2& offset)
{
    sayRow(guide, guide->getGuideId(), guide->getSubStep(), hint, offset);
}

void GuideSteps::sayRow(GuideManage* guide, int rowGuide, int rowStep, bool hint, const engine::Vec2& offset)
{
    const GuideForms::Form* form = GuideForms::find(rowGuide, rowStep);
    if (form == nullptr) {
        // The log names the running guide, which need not be the row's, so the row goes into the
        // text as well.
        logMissing(guide, "GuideSteps", engine::formatString("form for its line (row %d_%d); no dialogue", rowGuide,
            rowStep));
        guide->hideDialogue();
        return;
    }
    // A cell the form does not name stays empty, without a table lookup.
    const auto cell = [form, rowGuide, rowStep](unsigned which, const char* column) {
        return (form->cells & which) != 0 ? GuideManage::guideText(rowGuide, rowStep, column) : std::string();
    };
    const std::string a = cell(GuideForms::kWord, "word");
    const std::string b = cell(GuideForms::kWord1, "word1");
    const std::string c = cell(GuideForms::kWord2, "word2");
    switch (form->shape) {
    case GuideForms::Shape::Line:
    case GuideForms::Shape::Art:
        guide->dialogueLine(hint, a, form->page, offset);
        break;
    case GuideForms::Shape::Pair:
        guide->dialogue(hint, a, b, offset);
        break;
    case GuideForms::Shape::Triple:
        guide->dialogue(hint, a, b, c, form->page, offset);
        break;
    case GuideForms::Shape::Figure:
        // This form takes neither the offset nor the form's page.
        guide->dialogueFigure(hint, form->movement, a, b, c);
        break;
    }
}

void GuideSteps::logMissing(const GuideManage* guide, const char* file, const std::string& what)
{
    engine::log("%s: guide %d step %d finds no %s", file, guide->getGuideId(), guide->getSubStep(), what.c_str());
}

Widget* GuideSteps::widgetIn(const GuideManage* guide, engine::Node* scope, const char* under,
    const std::string& name, const char* file)
{
    if (scope != nullptr && under != nullptr) {
        scope = RootLayer::findNamed(scope, under);
    }
    // A node of that name that is no Widget counts as missing too.
    auto* found = scope != nullptr ? dynamic_cast<Widget*>(RootLayer::findNamed(scope, name)) : nullptr;
    if (found == nullptr) {
        logMissing(guide, file, std::string("widget \"") + (under != nullptr ? under : "") + "/" + name + "\"");
    }
    return found;
}

Widget* GuideSteps::liftCopy(GuideManage* guide, Widget* widget, int z, bool scaled, const char* file)
{
    GuideLayer* layer = guide->getGuideLayer();
    Widget* copy = widget != nullptr && layer != nullptr ? widget->clone() : nullptr;
    if (copy == nullptr) {
        logMissing(guide, file, "widget to copy above the mask");
        return nullptr;
    }
    copy->setVisible(true);
    copy->setTouchEnabled(false);
    const float width = widget->getSize().width;
    // A width of 80 drawn at 120 gives a scale of 1.5; the width test avoids a division by zero.
    if (scaled && width > 0.0f) {
        copy->setScale(GuideManage::boxOf(widget).size.width / width);
    }
    // The copy gets another parent, so its place has to go through world space.
    copy->setPosition(layer->convertToNodeSpace(widget->getWorldPosition()));
    // One highlight at a time: the tag is freed before the new copy takes it.
    layer->removeChildByTag(GuideManage::kHighlightTag, true);
    layer->addChild(copy, z, GuideManage::kHighlightTag);
    return copy;
}
