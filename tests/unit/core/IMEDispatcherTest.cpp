/*
 * Checks how IMEDispatcher lends the keyboard to one delegate at a time, sends typed text to that
 * owner and passes keyboard notifications to the other delegates too. FakeDelegate writes
 * "name:call" entries to a Log that a test's delegates share, so the order of calls across
 * delegates can be compared as one list. All tests use the same dispatcher and rely on a
 * delegate's destruction to remove it, which leaves no owner for the next test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/IMEDelegate.h"
#include "engine/core/IMEDispatcher.h"

using engine::IMEDelegate;
using engine::IMEDispatcher;
using engine::KeyboardNotificationInfo;

namespace {

using Log = std::vector<std::string>;

// A scripted delegate: the two flags are its answers when asked, and the two hooks let a test act
// from inside a callback, for example by destroying another delegate.
class FakeDelegate : public IMEDelegate {
public:
    FakeDelegate(std::string name, Log* log, bool canAttach = true, bool canDetach = true)
        : name(std::move(name))
        , log(log)
        , canAttach(canAttach)
        , canDetach(canDetach)
    {
    }

    bool canAttachWithIME() override
    {
        note("canAttach");
        return canAttach;
    }
    bool canDetachWithIME() override
    {
        note("canDetach");
        return canDetach;
    }
    void didAttachWithIME() override { note("didAttach"); }
    void didDetachWithIME() override
    {
        note("didDetach");
        // The hooks are empty unless a test sets them, and calling an empty std::function throws.
        // The log entry is written first, so it is there whatever the hook does.
        if (onDidDetach) {
            onDidDetach();
        }
    }
    // The length decides where the text ends, not a terminator.
    void insertText(const char* text, size_t length) override { note("insert " + std::string(text, length)); }
    void deleteBackward() override { note("delete"); }
    void keyboardWillShow(KeyboardNotificationInfo& info) override
    {
        note("willShow");
        if (onWillShow) {
            onWillShow(info);
        }
    }
    void keyboardDidHide(KeyboardNotificationInfo&) override { note("didHide"); }

    std::string name;
    // Not owned. The tests declare the log before the delegates, so it is destroyed after them.
    Log* log;
    bool canAttach;
    bool canDetach;
    std::function<void(KeyboardNotificationInfo&)> onWillShow;
    std::function<void()> onDidDetach;

private:
    void note(const std::string& what) { log->push_back(name + ":" + what); }
};

IMEDispatcher* dispatcher()
{
    return IMEDispatcher::sharedDispatcher();
}

TEST(IMEDispatcher, SharedDispatcherIsOneInstance)
{
    EXPECT_EQ(IMEDispatcher::sharedDispatcher(), IMEDispatcher::sharedDispatcher());
}

TEST(IMEDispatcher, BaseDelegateNeverTakesTheKeyboard)
{
    // Overrides nothing, so the base class's own answers are tested: it refuses to attach and has
    // no text.
    struct Plain : IMEDelegate {};
    Plain plain;
    EXPECT_FALSE(plain.attachWithIME());
    EXPECT_FALSE(plain.detachWithIME());
    EXPECT_TRUE(plain.getContentText().empty());
    EXPECT_FALSE(dispatcher()->isAnyDelegateAttachedWithIME());
}

TEST(IMEDispatcher, TextGoesToTheOwnerOnlyAndEmptyTextIsDropped)
{
    Log log;
    FakeDelegate a("A", &log);
    FakeDelegate b("B", &log);
    dispatcher()->dispatchInsertText("x", 1); // no owner yet
    dispatcher()->dispatchDeleteBackward();
    EXPECT_TRUE(log.empty());

    ASSERT_TRUE(a.attachWithIME());
    log.clear();
    // Only the first two of the eight characters are delivered.
    dispatcher()->dispatchInsertText("hi there", 2);
    dispatcher()->dispatchInsertText("", 0);
    // A length of zero drops the call even though the pointer leads to text; the next call is
    // dropped for its null pointer in spite of its length of 3.
    dispatcher()->dispatchInsertText("abc", 0);
    dispatcher()->dispatchInsertText(nullptr, 3);
    dispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(log, (Log{"A:insert hi", "A:delete"}));
}

TEST(IMEDispatcher, AttachAsksTheOwnerFirstThenTheNewcomer)
{
    Log log;
    FakeDelegate a("A", &log);
    FakeDelegate b("B", &log);
    ASSERT_TRUE(a.attachWithIME());
    // With no owner to ask, there is no canDetach entry.
    EXPECT_EQ(log, (Log{"A:canAttach", "A:didAttach"}));

    log.clear();
    ASSERT_TRUE(b.attachWithIME());
    // Both questions come before either change, so a refusal can't leave the keyboard half handed
    // over. The old owner is then told before the new one.
    EXPECT_EQ(log, (Log{"A:canDetach", "B:canAttach", "A:didDetach", "B:didAttach"}));

    log.clear();
    ASSERT_TRUE(b.attachWithIME()); // the owner again: detached, then attached
    EXPECT_EQ(log, (Log{"B:canDetach", "B:canAttach", "B:didDetach", "B:didAttach"}));
}

TEST(IMEDispatcher, RefusalsChangeNothing)
{
    Log log;
    FakeDelegate stubborn("S", &log, true, false);
    FakeDelegate shy("N", &log, false, true);
    FakeDelegate other("O", &log);

    EXPECT_FALSE(shy.attachWithIME());
    EXPECT_FALSE(dispatcher()->isAnyDelegateAttachedWithIME());

    ASSERT_TRUE(stubborn.attachWithIME());
    log.clear();
    EXPECT_FALSE(other.attachWithIME()); // owner will not let go: the newcomer is not asked
    EXPECT_FALSE(stubborn.detachWithIME());
    // One entry comes from the other delegate's attempt and one from the owner's own detach. There
    // is no "O:canAttach".
    EXPECT_EQ(log, (Log{"S:canDetach", "S:canDetach"}));

    log.clear();
    // The refused calls left the owner in place, so text still reaches it.
    dispatcher()->dispatchInsertText("k", 1);
    EXPECT_EQ(log, (Log{"S:insert k"}));
}

TEST(IMEDispatcher, DetachOfANonOwnerReturnsFalseAndCallsNothing)
{
    Log log;
    FakeDelegate a("A", &log);
    FakeDelegate b("B", &log);
    // Tried first with no owner at all, and again below while A is the owner.
    EXPECT_FALSE(b.detachWithIME());
    ASSERT_TRUE(a.attachWithIME());
    log.clear();
    EXPECT_FALSE(b.detachWithIME());
    EXPECT_FALSE(dispatcher()->detachDelegate(nullptr));
    EXPECT_FALSE(dispatcher()->attachDelegate(nullptr));
    EXPECT_TRUE(log.empty());

    EXPECT_TRUE(a.detachWithIME());
    EXPECT_EQ(log, (Log{"A:canDetach", "A:didDetach"}));
    EXPECT_FALSE(dispatcher()->isAnyDelegateAttachedWithIME());
}

TEST(IMEDispatcher, DestroyingTheOwnerLeavesNoOwnerAndNoDetachCall)
{
    Log log;
    FakeDelegate other("B", &log);
    {
        FakeDelegate owner("A", &log);
        ASSERT_TRUE(owner.attachWithIME());
        // Cleared just before the block ends, so that anything logged during the owner's
        // destruction would show up.
        log.clear();
    }
    // By the time the base destructor runs, the FakeDelegate part is gone, so a virtual call from
    // there could not reach these overrides.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(dispatcher()->isAnyDelegateAttachedWithIME());
    // A pointer to the destroyed owner left in the dispatcher would be used by this call.
    dispatcher()->dispatchInsertText("x", 1);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(other.attachWithIME()); // nobody to ask
    EXPECT_EQ(log, (Log{"B:canAttach", "B:didAttach"}));
}

TEST(IMEDispatcher, NotificationsReachEveryDelegateNewestFirst)
{
    Log log;
    FakeDelegate a("A", &log);
    FakeDelegate b("B", &log);
    FakeDelegate c("C", &log);
    // Makes the oldest delegate the owner, to show that owning the keyboard doesn't move it up: A
    // still comes last.
    ASSERT_TRUE(a.attachWithIME());
    log.clear();
    KeyboardNotificationInfo info;
    info.duration = 0.25f;
    dispatcher()->dispatchKeyboardWillShow(info);
    dispatcher()->dispatchKeyboardDidShow(info); // not overridden: nothing recorded
    dispatcher()->dispatchKeyboardDidHide(info);
    EXPECT_EQ(log, (Log{"C:willShow", "B:willShow", "A:willShow", "C:didHide", "B:didHide", "A:didHide"}));
}

TEST(IMEDispatcher, ADelegateDestroyedByAnotherDuringANotificationIsSkipped)
{
    Log log;
    // Created first, so it comes after B in the newest-first walk and is destroyed just before its
    // turn.
    auto doomed = std::make_unique<FakeDelegate>("A", &log);
    FakeDelegate killer("B", &log);
    killer.onWillShow = [&](KeyboardNotificationInfo&) { doomed.reset(); };
    KeyboardNotificationInfo info;
    dispatcher()->dispatchKeyboardWillShow(info);
    // A walk over a plain copy of the list would still call the destroyed A here.
    EXPECT_EQ(log, (Log{"B:willShow"}));
}

TEST(IMEDispatcher, NewcomerDestroyedByTheOldOwnersDetachIsRefused)
{
    Log log;
    FakeDelegate owner("A", &log);
    auto newcomer = std::make_unique<FakeDelegate>("B", &log);
    ASSERT_TRUE(owner.attachWithIME());
    // Runs after both delegates have agreed, in the gap between the old owner's didDetach and the
    // newcomer's didAttach.
    owner.onDidDetach = [&] { newcomer.reset(); };
    // The unique_ptr is reset while this call is still running, so the object dies inside its own
    // attachWithIME; nothing may touch its members after that.
    IMEDelegate* raw = newcomer.get();
    EXPECT_FALSE(raw->attachWithIME());
    // The old owner has already let go by now, so unlike a plain refusal this failure leaves
    // nobody attached.
    EXPECT_FALSE(dispatcher()->isAnyDelegateAttachedWithIME());
}

} // namespace
