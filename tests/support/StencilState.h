/*
 * Takes a snapshot of GL state so that a test can read it before and after drawing and compare the
 * two with ==. Reading needs a current GL context and changes no state.
 */
#pragma once

#include <GLES2/gl2.h>

namespace testsupport {

// The GL stencil and depth-mask state that clipping changes and must put back.
struct StencilState {
    GLboolean testEnabled;
    GLint func, ref, valueMask, writeMask, fail, depthFail, depthPass;
    GLboolean depthWriteMask;

    static StencilState read()
    {
        // Zeroed first, because a query that fails with a GL error leaves its field untouched.
        StencilState s{};
        s.testEnabled = glIsEnabled(GL_STENCIL_TEST);
        // These names query the front-face stencil values; GLES2 keeps the back-face ones
        // separately.
        glGetIntegerv(GL_STENCIL_FUNC, &s.func);
        glGetIntegerv(GL_STENCIL_REF, &s.ref);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
        glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.depthPass);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWriteMask);
        return s;
    }

    bool operator==(const StencilState& o) const
    {
        return testEnabled == o.testEnabled && func == o.func && ref == o.ref && valueMask == o.valueMask
            && writeMask == o.writeMask && fail == o.fail && depthFail == o.depthFail && depthPass == o.depthPass
            && depthWriteMask == o.depthWriteMask;
    }
};

} // namespace testsupport
