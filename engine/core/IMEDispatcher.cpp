/*
 * Tracks the registered delegates and which one owns the keyboard. Attaching asks the current
 * owner to let go and the newcomer to accept before ownership moves; inserted text and deletions
 * then go to the owner alone. Keyboard notifications go to the registered delegates whoever owns
 * it. Handlers may change the list or the owner, so state is updated before they are called.
 */
#include "engine/core/IMEDispatcher.h"

#include <algorithm>
#include <vector>

#include "engine/core/IMEDelegate.h"

namespace engine {

IMEDispatcher* IMEDispatcher::sharedDispatcher()
{
    // A delegate constructed before the first call finishes its constructor after the
    // dispatcher, so static delegates are destroyed before it.
    static IMEDispatcher instance;
    return &instance;
}

IMEDispatcher::IMEDispatcher() = default;

IMEDispatcher::~IMEDispatcher() = default;

bool IMEDispatcher::contains(const IMEDelegate* delegate) const
{
    return std::find(_delegates.begin(), _delegates.end(), delegate) != _delegates.end();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate)
{
    if (delegate == nullptr || contains(delegate)) {
        return;
    }
    // Adding at the front gives notifyAll its newest-first order.
    _delegates.push_front(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate)
{
    if (delegate == nullptr) {
        return;
    }
    auto it = std::find(_delegates.begin(), _delegates.end(), delegate);
    if (it == _delegates.end()) {
        return;
    }
    // Clears the owner so that later text is not sent to a destroyed delegate.
    if (_owner == delegate) {
        _owner = nullptr;
    }
    _delegates.erase(it);
}

bool IMEDispatcher::attachDelegate(IMEDelegate* delegate)
{
    if (delegate == nullptr || !contains(delegate)) {
        return false;
    }
    if (_owner != nullptr) {
        // Both sides are asked before anything changes, so a refusal leaves the old owner in
        // place. An owner attaching again takes this path too: it is asked both questions, then
        // told of a detach and an attach.
        if (!_owner->canDetachWithIME() || !delegate->canAttachWithIME()) {
            return false;
        }
        IMEDelegate* previous = _owner;
        // Cleared before the handler runs, so the old owner already sees itself as detached.
        _owner = nullptr;
        previous->didDetachWithIME();
        // The old owner's handler may have destroyed the new delegate.
        if (!contains(delegate)) {
            return false;
        }
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    _owner = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegate(IMEDelegate* delegate)
{
    // Only the current owner can give the keyboard up; a request from another delegate returns
    // false and changes nothing.
    if (delegate == nullptr || delegate != _owner || !_owner->canDetachWithIME()) {
        return false;
    }
    // With no owner set during the callback, the handler can attach a delegate again without being
    // asked to detach first.
    _owner = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length)
{
    if (text == nullptr || length == 0 || _owner == nullptr) {
        return;
    }
    _owner->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward()
{
    if (_owner != nullptr) {
        _owner->deleteBackward();
    }
}

void IMEDispatcher::notifyAll(void (IMEDelegate::*notification)(KeyboardNotificationInfo&),
    KeyboardNotificationInfo& info)
{
    // A handler may create or destroy delegates: walk a copy and skip the ones gone.
    const std::vector<IMEDelegate*> snapshot(_delegates.begin(), _delegates.end());
    for (IMEDelegate* delegate : snapshot) {
        // The check compares addresses without dereferencing them, so a delegate that unregistered
        // during the walk is not touched.
        if (contains(delegate)) {
            (delegate->*notification)(info);
        }
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(KeyboardNotificationInfo& info)
{
    notifyAll(&IMEDelegate::keyboardWillShow, info);
}

void IMEDispatcher::dispatchKeyboardDidShow(KeyboardNotificationInfo& info)
{
    notifyAll(&IMEDelegate::keyboardDidShow, info);
}

void IMEDispatcher::dispatchKeyboardWillHide(KeyboardNotificationInfo& info)
{
    notifyAll(&IMEDelegate::keyboardWillHide, info);
}

void IMEDispatcher::dispatchKeyboardDidHide(KeyboardNotificationInfo& info)
{
    notifyAll(&IMEDelegate::keyboardDidHide, info);
}

} // namespace engine
