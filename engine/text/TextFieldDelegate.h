#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

class Mat4;
class Renderer;
class TextFieldTTF;

// Lets a text field's owner take decisions away from the field: each operation that
// answers true refuses the change (or, for onVisit, draws in the field's place).
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool onTextFieldAttachWithIME(TextFieldTTF* /*sender*/) { return false; }
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* /*sender*/) { return false; }
    // The text about to be appended, without its newline; a Return alone comes as "\n".
    virtual bool onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* /*text*/, size_t /*length*/)
    {
        return false;
    }
    // The bytes of the last character, about to be removed.
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*deletedText*/, size_t /*length*/)
    {
        return false;
    }
    virtual bool onVisit(TextFieldTTF* /*sender*/, Renderer* /*renderer*/, const Mat4& /*transform*/,
        uint32_t /*flags*/)
    {
        return false;
    }
};

} // namespace engine
