/*
 * Keeps one fixed table of dialogue forms and looks rows up in it by guide and step. Small
 * builders fill in the shape, page and usual cells, so a table entry states little more than where
 * it departs from its shape's defaults. The table is built on the first call of all() and not
 * changed afterwards, which is why find() can hand out pointers into it.
 */
#include "game/tutorial/GuideForms.h"

namespace {

using Form = GuideForms::Form;
using Shape = GuideForms::Shape;

constexpr unsigned W = GuideForms::kWord;
constexpr unsigned W1 = GuideForms::kWord1;
constexpr unsigned W2 = GuideForms::kWord2;

constexpr int kTextPage = 4;
constexpr int kButtonPage = 5;
constexpr int kFigurePage = 6;
constexpr int kPaperPage = 2;

Form line(int guide, int step, int page = kTextPage)
{
    return Form{guide, step, Shape::Line, W, page, ""};
}

// The default mask is 1 | 2 = 3, both pieces. With W1 alone (mask 2) the first piece stays empty
// and the highlighted second one carries the whole sentence.
Form pair(int guide, int step, unsigned cells = W | W1)
{
    return Form{guide, step, Shape::Pair, cells, kTextPage, ""};
}

// The default mask is 7. W1 | W2 gives 6: the plain first piece is empty and the line opens with
// the highlighted middle one.
Form triple(int guide, int step, unsigned cells = W | W1 | W2)
{
    return Form{guide, step, Shape::Triple, cells, kTextPage, ""};
}

// The form stores the movement pointer without copying the text, so it has to outlive the table;
// string literals do.
Form figure(int guide, int step, const char* movement, unsigned cells = W)
{
    return Form{guide, step, Shape::Figure, cells, kFigurePage, movement};
}

Form art(int guide, int step, int page)
{
    return Form{guide, step, Shape::Art, 0u, page, ""};
}

// Give each guide and step pair one entry: find() stops at the first match and would not reach a
// second.
std::vector<Form> makeForms()
{
    // clang-format off
    return {
        // Level 1: the first pot.
        triple(1, 1, W1 | W2), pair(1, 2), pair(1, 3), pair(1, 4), line(1, 5), triple(1, 6),
        // Level 2: a second recipe.
        pair(2, 1), figure(2, 2, "tangseng01"), line(2, 3), pair(2, 4), pair(2, 5), pair(2, 6), pair(2, 7),
        // Level 3: an impatient guest and the drinks.
        triple(3, 2), figure(3, 3, "chengguan02"), pair(3, 4), figure(3, 6, "chengguan01"), line(3, 7), pair(3, 8),
        pair(3, 9), pair(3, 10), pair(3, 11),
        // Level 5: the big eater.
        line(5, 1), figure(5, 2, "daweiwang0_01", W | W1), triple(5, 3),
        // Level 7: a full counter and a prop.
        line(7, 1), pair(7, 2), line(7, 4),
        // The garden's notices (offline, nothing grown), the hint on level 1, restocking,
        // the restock prop.
        triple(1000, 1), triple(1000, 2), line(1002, 1, kButtonPage), triple(1003, 1), line(1006, 1), pair(1006, 2), line(1006, 3),
        // The map guides.
        pair(10001, 1), pair(10001, 2), pair(10001, 4),
        pair(10002, 1), triple(10002, 3, W1 | W2), pair(10002, 5),
        art(10003, 1, kPaperPage), pair(10003, 2), pair(10003, 3), triple(10003, 4, W1 | W2), pair(10003, 5),
        line(10003, 8),
        pair(10004, 1), pair(10004, 2), triple(10004, 3, W1 | W2), pair(10004, 4), triple(10004, 7),
        pair(10005, 1), pair(10005, 2), pair(10005, 3), pair(10005, 4), line(10005, 7),
        pair(10006, 1), pair(10006, 3, W1), pair(10006, 4), pair(10006, 6),
        pair(10007, 1), pair(10007, 2), pair(10007, 3, W1), pair(10007, 4), triple(10007, 7),
        pair(10010, 1), pair(10010, 2), pair(10010, 3, W1), pair(10010, 7, W), pair(10010, 9), pair(10010, 10, W1),
        triple(10010, 11, W1 | W2), triple(10010, 12, W1 | W2), pair(10010, 13, W),
    };
    // clang-format on
}

} // namespace

const std::vector<GuideForms::Form>& GuideForms::all()
{
    static const std::vector<Form> forms = makeForms();
    return forms;
}

const GuideForms::Form* GuideForms::find(int guide, int step)
{
    for (const Form& form : all()) {
        if (form.guide == guide && form.step == step) {
            return &form;
        }
    }
    return nullptr;
}
