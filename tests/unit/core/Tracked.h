#pragma once

#include <functional>

#include "engine/core/Ref.h"

namespace testsupport {

// A Ref that reports its deletion and can run a hook from its destructor.
class Tracked : public engine::Ref {
public:
    explicit Tracked(bool* deleted = nullptr)
        : _deleted(deleted)
    {
    }
    ~Tracked() override
    {
        if (_deleted != nullptr) {
            *_deleted = true;
        }
        if (onDelete) {
            onDelete();
        }
    }
    std::function<void()> onDelete;

private:
    bool* _deleted;
};

} // namespace testsupport
