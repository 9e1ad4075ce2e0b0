/*
 * Connects the portable view logic to one platform view. Both factories end in adoptView, which
 * takes ownership and passes the view's size to setFrameSize. Swapping, keyboard and scale calls
 * are forwarded to the platform view; once end() has released it they do nothing, or report a
 * scale of 1.
 */
#include "engine/platform/GLView.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "engine/platform/ios/EngDirectorCaller.h"
#include "engine/platform/ios/EngEAGLView.h"

namespace engine {

GLView::GLView() = default;

GLView::~GLView() = default;

GLView* GLView::createWithEAGLView(std::unique_ptr<EngEAGLView> view)
{
    if (!view) {
        return nullptr;
    }
    GLView* glView = new GLView();
    glView->adoptView(std::move(view));
    glView->autorelease();
    return glView;
}

GLView* GLView::create(const std::string& viewName, const Rect& rect, float /*frameZoomFactor*/)
{
    GLView* glView = new GLView();
    if (!glView->initWithRect(viewName, rect)) {
        // The object is not in the autorelease pool yet, so deleting it here frees it just once.
        delete glView;
        return nullptr;
    }
    glView->autorelease();
    return glView;
}

bool GLView::initWithRect(const std::string& /*viewName*/, const Rect& rect)
{
    std::unique_ptr<EngEAGLView> view =
        EngEAGLView::viewWithFrame(rect, EngEAGLView::kEAGLColorFormatRGB565, GL_DEPTH24_STENCIL8_OES, false, false, 0);
    if (!view) {
        return false;
    }
    view->setMultipleTouchEnabled(true);
    adoptView(std::move(view));
    return true;
}

// The view must not be null; both callers test that first.
void GLView::adoptView(std::unique_ptr<EngEAGLView> view)
{
    _eaglView = std::move(view);
    const float width = static_cast<float>(_eaglView->getWidth());
    const float height = static_cast<float>(_eaglView->getHeight());
    setFrameSize(width, height);
}

void GLView::end()
{
    // The display link stops first, so that no frame is drawn into a view already gone.
    EngDirectorCaller::destroy();
    _eaglView.reset();
}

void GLView::swapBuffers()
{
    if (_eaglView) {
        _eaglView->swapBuffers();
    }
}

void GLView::setIMEKeyboardState(bool open)
{
    if (!_eaglView) {
        return;
    }
    if (open) {
        _eaglView->becomeFirstResponder();
    } else {
        _eaglView->resignFirstResponder();
    }
}

float GLView::getContentScaleFactor() const
{
    return _eaglView ? _eaglView->contentScaleFactor() : 1.0f;
}

} // namespace engine
