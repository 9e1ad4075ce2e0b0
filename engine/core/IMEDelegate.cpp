/*
 * Links a delegate's lifetime and keyboard requests to the shared IMEDispatcher. Construction and
 * destruction keep its list current, attach and detach forward to it, and the remaining methods
 * are do-nothing defaults for subclasses to override.
 */
#include "engine/core/IMEDelegate.h"

#include "engine/core/EmptyString.h"
#include "engine/core/IMEDispatcher.h"

namespace engine {

IMEDelegate::IMEDelegate()
{
    // The derived part is not built yet, so registering may store the pointer but not call virtual
    // methods on it.
    IMEDispatcher::sharedDispatcher()->addDelegate(this);
}

IMEDelegate::~IMEDelegate()
{
    IMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME()
{
    return IMEDispatcher::sharedDispatcher()->attachDelegate(this);
}

bool IMEDelegate::detachWithIME()
{
    return IMEDispatcher::sharedDispatcher()->detachDelegate(this);
}

void IMEDelegate::insertText(const char* /*text*/, size_t /*length*/) {}

const std::string& IMEDelegate::getContentText()
{
    return emptyString;
}

void IMEDelegate::keyboardWillShow(KeyboardNotificationInfo& /*info*/) {}

void IMEDelegate::keyboardDidShow(KeyboardNotificationInfo& /*info*/) {}

void IMEDelegate::keyboardWillHide(KeyboardNotificationInfo& /*info*/) {}

void IMEDelegate::keyboardDidHide(KeyboardNotificationInfo& /*info*/) {}

} // namespace engine
