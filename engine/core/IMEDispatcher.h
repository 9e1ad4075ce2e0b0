#pragma once

#include <cstddef>
#include <list>

#include "engine/core/KeyboardNotificationInfo.h"

namespace engine {

class IMEDelegate;

// Knows every IMEDelegate, gives the keyboard to one at a time and forwards text to
// that one. Main thread only (its creation alone is thread-safe).
class IMEDispatcher {
public:
    // Created on the first call; lives until the process exits.
    static IMEDispatcher* sharedDispatcher();

    IMEDispatcher(const IMEDispatcher&) = delete;
    IMEDispatcher& operator=(const IMEDispatcher&) = delete;

    // Called by the delegate's constructor and destructor. Removing the owner leaves
    // no owner and does not call its didDetachWithIME.
    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);

    // Hands the keyboard to the delegate when the owner lets go and it accepts.
    bool attachDelegate(IMEDelegate* delegate);
    // Takes the keyboard from its owner when it lets go.
    bool detachDelegate(IMEDelegate* delegate);

    bool isAnyDelegateAttachedWithIME() const { return _owner != nullptr; }
    bool isAttached(const IMEDelegate* delegate) const { return delegate != nullptr && delegate == _owner; }

    // Text of length bytes to the keyboard owner; dropped without one, or when empty.
    void dispatchInsertText(const char* text, size_t length);
    void dispatchDeleteBackward();

    // To every delegate, most recently created first.
    void dispatchKeyboardWillShow(KeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(KeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(KeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(KeyboardNotificationInfo& info);

private:
    IMEDispatcher();
    ~IMEDispatcher();

    bool contains(const IMEDelegate* delegate) const;
    void notifyAll(void (IMEDelegate::*notification)(KeyboardNotificationInfo&), KeyboardNotificationInfo& info);

    std::list<IMEDelegate*> _delegates; // not owned
    IMEDelegate* _owner = nullptr;
};

} // namespace engine
