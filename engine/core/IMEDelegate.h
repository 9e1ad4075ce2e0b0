#pragma once

#include <cstddef>
#include <string>

#include "engine/core/KeyboardNotificationInfo.h"

namespace engine {

// Anything that can receive keyboard text. Constructing one registers it with the
// IMEDispatcher; destroying it unregisters it. It takes part only if it overrides
// canAttachWithIME and canDetachWithIME.
class IMEDelegate {
public:
    virtual ~IMEDelegate();

    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;

    // Asks the dispatcher for the keyboard; its answer.
    virtual bool attachWithIME();
    // Gives the keyboard back; the dispatcher's answer.
    virtual bool detachWithIME();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // Text of length bytes (not terminated); only the keyboard owner receives it.
    virtual void insertText(const char* text, size_t length);
    virtual void deleteBackward() {}
    virtual const std::string& getContentText();

    // Every delegate receives the keyboard's notifications.
    virtual void keyboardWillShow(KeyboardNotificationInfo& info);
    virtual void keyboardDidShow(KeyboardNotificationInfo& info);
    virtual void keyboardWillHide(KeyboardNotificationInfo& info);
    virtual void keyboardDidHide(KeyboardNotificationInfo& info);

protected:
    IMEDelegate();
};

} // namespace engine
