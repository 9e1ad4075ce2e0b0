/*
 * Allows turning to the two landscape orientations only, and after a turn passes the GL view's
 * current width and height to the application.
 */
#include "app/RootViewController.h"

#include "engine/core/Application.h"
#include "engine/director/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/ios/EngEAGLView.h"

bool RootViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return orientation == kLandscapeRight || orientation == kLandscapeLeft;
}

void RootViewController::didRotateFromInterfaceOrientation(int) const
{
    // A turn before the view or the application exists is ignored, as either pointer may still be
    // null.
    const engine::GLView* glView = engine::Director::getInstance()->getOpenGLView();
    const engine::EngEAGLView* view = glView != nullptr ? glView->getEAGLView() : nullptr;
    engine::Application* application = engine::Application::getInstance();
    if (view != nullptr && application != nullptr) {
        application->applicationScreenSizeChanged(view->getWidth(), view->getHeight());
    }
}
