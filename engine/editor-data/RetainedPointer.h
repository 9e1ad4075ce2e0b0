#pragma once

namespace editor {

// Points a retaining field at a new object: the new one is retained before the old one
// is released, so assigning the object the field already holds never frees it.
template <class T>
void assignRetained(T*& field, T* value)
{
    if (field == value) {
        return;
    }
    if (value != nullptr) {
        value->retain();
    }
    T* old = field;
    field = value;
    if (old != nullptr) {
        old->release();
    }
}

} // namespace editor
