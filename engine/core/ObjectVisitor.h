#pragma once

namespace engine {

class __String;
class __Array;
class __Dictionary;

// Double dispatch over the legacy objects.
class ObjectVisitor {
public:
    virtual ~ObjectVisitor() = default;
    virtual void visit(const __String* value) = 0;
    virtual void visit(const __Array* value) = 0;
    virtual void visit(const __Dictionary* value) = 0;
};

} // namespace engine
