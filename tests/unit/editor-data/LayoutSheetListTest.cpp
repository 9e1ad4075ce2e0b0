// The sheets a layout names ahead of its tree, read without parsing the whole file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editor-data/LayoutSheetList.h"

namespace {

using editor::LayoutSheetList;
using Names = std::vector<std::string>;

Names sheetsOf(const std::string& text)
{
    return LayoutSheetList::read(text.data(), text.size());
}

// Reading stops at "widgetTree", so a list behind the tree counts as absent, and so does one found
// inside another member such as "animation".
TEST(LayoutSheetListTest, ReadsTheTopLevelListOnlyWhenItComesBeforeTheTree)
{
    // Entries that are objects or arrays are skipped whole, so the "y" and "z" inside them are not
    // taken for names. A list cut off before its closing bracket gives nothing, not even the
    // "a.plist" that was already complete.
    const struct {
        const char* why;
        std::string text;
        Names expected;
    } cases[] = {
        {"as the editor writes it",
            R"({"animation": {"actionlist": [{"name": "a"}]}, "designWidth": 850, "textures": ["ui/a.plist", "b.plist"],
               "version": "1.2.0.0", "widgetTree": {"classname": "Panel"}})",
            {"ui/a.plist", "b.plist"}},
        {"entries that are no names are passed over", R"({"textures": ["a.plist", 3, null, {"x": "y"}, ["z"], ""]})",
            {"a.plist", ""}},
        {"an empty list", R"({"textures": [], "widgetTree": {}})", {}},
        {"after the tree", R"({"widgetTree": {"textures": ["no.plist"]}, "textures": ["late.plist"]})", {}},
        {"only nested deeper", R"({"animation": {"textures": ["no.plist"]}, "widgetTree": {}})", {}},
        {"not a list", R"({"textures": "a.plist", "widgetTree": {}})", {}},
        {"cut before the list ends", R"({"textures": ["a.plist", "b.pl)", {}},
        {"not JSON", "textures: [a.plist]", {}},
        {"no object", R"(["a.plist"])", {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sheetsOf(c.text), c.expected) << c.why;
    }
}

TEST(LayoutSheetListTest, StopsReadingAtTheEndOfTheList)
{
    // What follows the list is never looked at, not even when it is no JSON.
    EXPECT_EQ(sheetsOf(R"({"textures": ["a.plist"], "widgetTree": {"classname": )"), Names{"a.plist"});
    // The names count as soon as the closing bracket is read, although no comma or brace follows
    // it.
    EXPECT_EQ(sheetsOf(R"({"textures": ["a.plist"] garbage)"), Names{"a.plist"});
    // A null pointer gives an empty list even with a size of 10 beside it.
    EXPECT_EQ(LayoutSheetList::read(nullptr, 10), Names{});
}

} // namespace
