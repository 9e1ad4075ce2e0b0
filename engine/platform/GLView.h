#pragma once

#include <memory>
#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/platform/GLViewProtocol.h"

namespace engine {

class EngEAGLView;

// The device's GL view: the protocol's sizes, viewport and touches over one platform
// view, which it owns from the moment it is handed in until end() or destruction (so
// the platform view goes exactly once).
class GLView : public GLViewProtocol, public Ref {
public:
    // Frame and design size from the platform view's pixel size; autoreleased. Null
    // without a view.
    static GLView* createWithEAGLView(std::unique_ptr<EngEAGLView> view);
    // A new platform view for the rectangle (RGB565, depth 24 with stencil 8, several
    // touches at once); the zoom factor is not used. Autoreleased; null on failure.
    static GLView* create(const std::string& viewName, const Rect& rect, float frameZoomFactor);

    GLView();
    ~GLView() override;

    bool initWithRect(const std::string& viewName, const Rect& rect);

    // Stops the display link and lets the platform view go.
    void end() override;
    bool isOpenGLReady() override { return _eaglView != nullptr; }
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;
    float getContentScaleFactor() const;

    EngEAGLView* getEAGLView() const { return _eaglView.get(); }

private:
    void adoptView(std::unique_ptr<EngEAGLView> view);

    std::unique_ptr<EngEAGLView> _eaglView;
};

} // namespace engine
