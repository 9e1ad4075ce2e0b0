#pragma once

#include "engine/core/Mat4.h"
#include "engine/director/Director.h"

namespace engine {

// One of the Director's matrix stacks pushed with a matrix loaded on top for as long as
// the scope lives, popped when it ends: what a visit does around its node's drawing.
class MatrixStackScope {
public:
    MatrixStackScope(Director::MatrixStackType type, const Mat4& matrix)
        : _director(Director::getInstance())
        , _type(type)
    {
        _director->pushMatrix(type);
        _director->loadMatrix(type, matrix);
    }
    ~MatrixStackScope() { _director->popMatrix(_type); }

    MatrixStackScope(const MatrixStackScope&) = delete;
    MatrixStackScope& operator=(const MatrixStackScope&) = delete;

private:
    Director* const _director;
    const Director::MatrixStackType _type;
};

// The model-view stack with the node's transform on top, for the length of a visit.
class ModelViewScope : public MatrixStackScope {
public:
    explicit ModelViewScope(const Mat4& modelView)
        : MatrixStackScope(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelView)
    {
    }
};

} // namespace engine
