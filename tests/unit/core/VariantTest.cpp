/*
 * Pins down how a tagged value is built, converted, copied, moved and printed. Conversions go
 * through table or literal checks: numbers out of range clamp, text is parsed from its start, and
 * a container read as a scalar gives a neutral value. The ownership tests then change, move or
 * reassign values holding nested containers and look at both sides afterwards, sometimes by
 * address. Reading a container from a value of another kind yields a shared empty one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/core/Variant.h"

using engine::Variant;
using engine::VariantIntKeyMap;
using engine::VariantMap;
using engine::VariantVector;
using Type = engine::Variant::Type;

namespace {

TEST(VariantTest, ConstructorsSetTheTag)
{
    EXPECT_EQ(Variant().getType(), Type::NONE);
    // The cast matters: a plain 7 is an int and would get the INTEGER tag.
    EXPECT_EQ(Variant(static_cast<unsigned char>(7)).getType(), Type::BYTE);
    EXPECT_EQ(Variant(1).getType(), Type::INTEGER);
    EXPECT_EQ(Variant(1.0f).getType(), Type::FLOAT);
    EXPECT_EQ(Variant(1.0).getType(), Type::DOUBLE);
    EXPECT_EQ(Variant(true).getType(), Type::BOOLEAN);
    EXPECT_EQ(Variant("x").getType(), Type::STRING);
    EXPECT_EQ(Variant(std::string("x")).getType(), Type::STRING);
    EXPECT_EQ(Variant(VariantVector{}).getType(), Type::VECTOR);
    EXPECT_EQ(Variant(VariantMap{}).getType(), Type::MAP);
    EXPECT_EQ(Variant(VariantIntKeyMap{}).getType(), Type::INT_KEY_MAP);

    // The cast selects the C string constructor. A null pointer becomes empty text, not NONE, and
    // empty text counts as true.
    const Variant fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.getType(), Type::STRING);
    EXPECT_EQ(fromNull.asString(), "");
    EXPECT_TRUE(fromNull.asBool());
}

TEST(VariantTest, AsIntFollowsEachKind)
{
    struct Case {
        Variant value;
        int expected;
    };
    // Text is read up to the first character that does not fit, so "12abc" gives 12 and "abc"
    // gives 0. Fractions are cut towards zero, so -3.99 gives -3. Byte 200 stays positive, and a
    // vector gives 0 even when it holds a number.
    const Case cases[] = {
        {Variant("12abc"), 12},
        {Variant("abc"), 0},
        {Variant("  -42"), -42},
        {Variant("99999999999"), INT_MAX},
        {Variant(3.99f), 3},
        {Variant(-3.99), -3},
        {Variant(static_cast<unsigned char>(200)), 200},
        {Variant(true), 1},
        {Variant(), 0},
        {Variant(VariantVector{Variant(5)}), 0},
        // Out of range and NaN are clamped rather than left undefined.
        {Variant(1e20), INT_MAX},
        {Variant(-1e20f), INT_MIN},
        {Variant(std::numeric_limits<double>::quiet_NaN()), 0},
        {Variant(std::numeric_limits<float>::infinity()), INT_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.asInt(), c.expected) << c.value.getDescription();
    }
}

TEST(VariantTest, AsBoolIsFalseOnlyForZeroAndFalseTexts)
{
    EXPECT_FALSE(Variant("0").asBool());
    EXPECT_FALSE(Variant("false").asBool());
    // Only the exact texts "0" and "false" are false; the match is case-sensitive and does not
    // parse, so "00" and the empty text are true.
    for (const char* text : {"False", "00", "no", "", "true", "1"}) {
        EXPECT_TRUE(Variant(text).asBool()) << '"' << text << '"';
    }
    // NaN does not compare equal to zero, so it counts as true.
    EXPECT_TRUE(Variant(std::numeric_limits<double>::quiet_NaN()).asBool());
    EXPECT_FALSE(Variant(0.0f).asBool());
    EXPECT_FALSE(Variant(static_cast<unsigned char>(0)).asBool());
    EXPECT_TRUE(Variant(-1).asBool());
    EXPECT_FALSE(Variant().asBool());
    // A container is false even when it has entries.
    EXPECT_FALSE(Variant(VariantMap{{"a", Variant(1)}}).asBool());
}

TEST(VariantTest, AsFloatAndDoubleKeepSevenDigitsOfTexts)
{
    EXPECT_FLOAT_EQ(Variant("1.23456789").asFloat(), 1.2345678f);
    // Digits past the seventh decimal are cut, not rounded; rounding would give 1.2345679. That
    // gap is smaller than one float step near 1.2, so it is this double check that tells the two
    // apart.
    EXPECT_DOUBLE_EQ(Variant("1.23456789").asDouble(), 1.2345678);
    EXPECT_DOUBLE_EQ(Variant(1.5f).asDouble(), 1.5);
    EXPECT_FLOAT_EQ(Variant(static_cast<unsigned char>(255)).asFloat(), 255.0f);
    EXPECT_FLOAT_EQ(Variant(true).asFloat(), 1.0f);
    EXPECT_DOUBLE_EQ(Variant(-7).asDouble(), -7.0);
    EXPECT_DOUBLE_EQ(Variant().asDouble(), 0.0);
}

TEST(VariantTest, AsStringUsesFixedPointDigits)
{
    // Float prints seven decimals and double sixteen, with trailing zeros kept.
    EXPECT_EQ(Variant(1.5f).asString(), "1.5000000");
    EXPECT_EQ(Variant(2.0).asString(), "2.0000000000000000");
    EXPECT_EQ(Variant(0.25).asString(), "0.2500000000000000");
    EXPECT_EQ(Variant(-7).asString(), "-7");
    EXPECT_EQ(Variant(true).asString(), "true");
    EXPECT_EQ(Variant(false).asString(), "false");
    // A byte prints as the character with that code, not as its number.
    EXPECT_EQ(Variant(static_cast<unsigned char>('A')).asString(), "A");
    EXPECT_EQ(Variant().asString(), "");
    EXPECT_EQ(Variant(VariantVector{Variant(1)}).asString(), "");
}

TEST(VariantTest, CopiesAreDeepAndIndependent)
{
    // The map sits inside a vector, so the edits below reach two levels deep; a copy that shared
    // the inner map would change the original as well.
    VariantMap inner{{"n", Variant(1)}};
    Variant original(VariantVector{Variant("text"), Variant(inner)});
    Variant copy(original);
    copy.asValueVector()[0] = Variant("changed");
    copy.asValueVector()[1].asValueMap()["n"] = Variant(2);

    EXPECT_EQ(original.asValueVector()[0].asString(), "text");
    EXPECT_EQ(original.asValueVector()[1].asValueMap().at("n").asInt(), 1);
    EXPECT_EQ(copy.asValueVector()[1].asValueMap().at("n").asInt(), 2);

    Variant assigned(5);
    assigned = original;
    EXPECT_EQ(assigned.getType(), Type::VECTOR);
    // Different addresses show that assignment made its own vector.
    EXPECT_NE(&assigned.asValueVector(), &original.asValueVector());
    EXPECT_EQ(assigned.asValueVector().size(), 2u);
}

TEST(VariantTest, MovedFromIsNone)
{
    Variant source(VariantMap{{"k", Variant("v")}});
    // The address is taken before the move; finding it again in the target shows the map was
    // handed over, not copied.
    const engine::VariantMap* owned = &source.asValueMap();
    Variant target(std::move(source));
    EXPECT_EQ(source.getType(), Type::NONE);
    EXPECT_EQ(&target.asValueMap(), owned);

    Variant other("old");
    other = std::move(target);
    EXPECT_EQ(target.getType(), Type::NONE);
    EXPECT_EQ(other.asValueMap().at("k").asString(), "v");
}

TEST(VariantTest, AssignmentReplacesTheKind)
{
    Variant value(VariantMap{{"a", Variant(1)}});
    const Variant text("hello");
    value = text;
    EXPECT_EQ(value.getType(), Type::STRING);
    EXPECT_EQ(value.asString(), "hello");
    EXPECT_TRUE(value.asValueMap().empty());

    // Source and target are the same object here. Releasing the old text before reading the source
    // would lose "hello".
    const Variant& self = value;
    value = self;
    EXPECT_EQ(value.asString(), "hello");
}

TEST(VariantTest, AssigningAPartOfItselfIsSafe)
{
    Variant tree(VariantMap{{"child", Variant(VariantVector{Variant(1), Variant(2)})}});
    // The right-hand side lives inside the map that this assignment replaces, so its content must
    // be secured before the old map is released.
    tree = tree.asValueMap()["child"];
    ASSERT_EQ(tree.getType(), Type::VECTOR);
    EXPECT_EQ(tree.asValueVector().size(), 2u);

    // The same holds for a move: the source is an element of the vector being dropped.
    tree = std::move(tree.asValueVector()[1]);
    EXPECT_EQ(tree.getType(), Type::INTEGER);
    EXPECT_EQ(tree.asInt(), 2);
}

TEST(VariantTest, ContainersOfAnotherKindReadAsEmpty)
{
    const Variant number(3);
    // Comparing addresses shows that the shared empty object itself is returned, not a fresh one.
    EXPECT_EQ(&number.asValueVector(), &engine::VariantVectorNull);
    EXPECT_EQ(&number.asValueMap(), &engine::VariantMapNull);
    EXPECT_EQ(&number.asIntKeyMap(), &engine::VariantIntKeyMapNull);

    Variant text("x");
    // Writing through the wrong kind is lost: the text keeps its value and the shared empty map
    // must stay empty for other readers.
    text.asValueMap()["lost"] = Variant(1);
    EXPECT_TRUE(text.asValueMap().empty());
    EXPECT_TRUE(engine::VariantMapNull.empty());
    EXPECT_EQ(text.asString(), "x");
}

TEST(VariantTest, MissingMapKeyReadsAsNone)
{
    VariantMap map;
    // Indexing inserts a default value under the key, so the three lookups leave one entry behind.
    EXPECT_EQ(map["missing"].asInt(), 0);
    EXPECT_EQ(map["missing"].asString(), "");
    EXPECT_FALSE(map["missing"].asBool());
    EXPECT_EQ(map.size(), 1u);
}

TEST(VariantTest, DescriptionIndentsNestedContainers)
{
    // Depth adds one tab, a nested container starts on its own line after its key, and vector
    // entries are labelled by index. The maps have a single entry, so the text does not depend on
    // iteration order.
    EXPECT_EQ(Variant(3).getDescription(), "\n3\n");
    EXPECT_EQ(Variant(VariantMap{{"a", Variant(1)}}).getDescription(), "\n{\n\ta: 1\n}\n");
    EXPECT_EQ(Variant(VariantMap{{"k", Variant(VariantVector{Variant(5)})}}).getDescription(),
        "\n{\n\tk: \n\t[\n\t\t0: 5\n\t]\n}\n");
    EXPECT_EQ(Variant(VariantVector{Variant("a"), Variant(true)}).getDescription(), "\n[\n\t0: a\n\t1: true\n]\n");
    EXPECT_EQ(Variant(VariantIntKeyMap{{-4, Variant(2.5f)}}).getDescription(), "\n{\n\t-4: 2.5000000\n}\n");
}

} // namespace
