#include <gtest/gtest.h>

#include "engine/core/ObjectFactory.h"
#include "engine/core/Ref.h"
#include "engine/core/ReleasePoolStack.h"
#include "tests/support/LogCapture.h"

using engine::ObjectFactory;
using engine::Ref;

namespace {

class Made : public Ref {
public:
    explicit Made(int maker)
        : maker(maker)
    {
    }
    const int maker;
};

Ref* makeFirst()
{
    return (new Made(1))->autorelease();
}

Ref* makeSecond()
{
    return (new Made(2))->autorelease();
}

// Registered during static initialisation, as the engine's classes are.
const ObjectFactory::TypeEntry s_staticEntry("ObjectFactoryTestStatic", makeFirst);

class ObjectFactoryTest : public ::testing::Test {
protected:
    void TearDown() override { engine::ReleasePoolStack::destroyInstance(); }
    ObjectFactory* factory() const { return ObjectFactory::getInstance(); }
};

int makerOf(Ref* object)
{
    auto* made = dynamic_cast<Made*>(object);
    return made != nullptr ? made->maker : 0;
}

TEST_F(ObjectFactoryTest, StaticRegistrationIsPresentBeforeMain)
{
    EXPECT_TRUE(factory()->isRegistered("ObjectFactoryTestStatic"));
    EXPECT_EQ(makerOf(factory()->createObject("ObjectFactoryTestStatic")), 1);
}

TEST_F(ObjectFactoryTest, FirstRegistrationWins)
{
    const ObjectFactory::TypeEntry first("ObjectFactoryTestButton", makeFirst);
    const ObjectFactory::TypeEntry second("ObjectFactoryTestButton", makeSecond);
    EXPECT_EQ(makerOf(factory()->createObject("ObjectFactoryTestButton")), 1);
    // The factory keeps its own copy: the registering entry may go away.
    EXPECT_EQ(first._class, "ObjectFactoryTestButton");
}

TEST_F(ObjectFactoryTest, UnknownNamesGiveNullAndLeaveNoTrace)
{
    EXPECT_EQ(factory()->createObject("Panel"), nullptr);
    EXPECT_EQ(factory()->createObject(""), nullptr);
    EXPECT_FALSE(factory()->isRegistered("ObjectFactoryTestLate"));
    EXPECT_EQ(factory()->createObject("ObjectFactoryTestLate"), nullptr);
    // Had the lookup left an empty entry, this registration would be lost.
    testsupport::LogCapture log;
    factory()->registerType(ObjectFactory::TypeEntry());
    EXPECT_FALSE(factory()->isRegistered("")) << "an unnamed entry is refused";
    EXPECT_TRUE(log.contains("without a class name is refused"));
    ObjectFactory::TypeEntry late;
    late._class = "ObjectFactoryTestLate";
    late._fun = makeSecond;
    factory()->registerType(late);
    EXPECT_EQ(makerOf(factory()->createObject("ObjectFactoryTestLate")), 2);
}

TEST_F(ObjectFactoryTest, EntryWithoutFunctionGivesNull)
{
    const ObjectFactory::TypeEntry entry("ObjectFactoryTestNoFunction", nullptr);
    EXPECT_TRUE(factory()->isRegistered("ObjectFactoryTestNoFunction"));
    EXPECT_EQ(factory()->createObject("ObjectFactoryTestNoFunction"), nullptr);
}

// Every class that registers itself must be linked into every binary; each name that
// is registered must also make an object.
TEST_F(ObjectFactoryTest, EveryRegisteredNameCreatesAnObject)
{
    const auto names = factory()->getRegisteredNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        if (name.rfind("ObjectFactoryTest", 0) == 0 && name != "ObjectFactoryTestStatic") {
            continue; // entries of the other tests here, some deliberately empty
        }
        EXPECT_NE(factory()->createObject(name), nullptr) << name;
    }
}

} // namespace
