#pragma once

namespace engine {
class EngEAGLView;
}

// The view controller around the GL view: landscape only, status bar hidden. A turn of
// the device tells the application the view's new size.
class RootViewController {
public:
    // Interface orientations as the platform numbers them.
    enum Orientation {
        kPortrait = 1,
        kPortraitUpsideDown = 2,
        kLandscapeRight = 3,
        kLandscapeLeft = 4,
    };
    // Orientation masks: both landscapes, and everything but upside-down portrait.
    static constexpr int kLandscapeMask = 24;
    static constexpr int kAllButUpsideDownMask = 30;

    explicit RootViewController(engine::EngEAGLView* view)
        : _view(view)
    {
    }

    engine::EngEAGLView* view() const { return _view; }

    bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    int supportedInterfaceOrientations() const { return kLandscapeMask; }
    bool shouldAutorotate() const { return true; }
    bool prefersStatusBarHidden() const { return true; }
    void didRotateFromInterfaceOrientation(int fromOrientation) const;

private:
    engine::EngEAGLView* _view; // owned by the GL view
};
