#pragma once

#include <SDL2/SDL.h>

#include <memory>

#include "hostkit/CompilerWarmUp.h"
#include "hostkit/GLSurface.h"
#include "hostkit/SdlInput.h"

namespace hostkit {

class SdlLibrary;

// An SDL2 window with an OpenGL ES 2 context. Fixed size: the game's design
// resolution is computed once from it.
class SdlGLSurface : public GLSurface {
public:
    static std::unique_ptr<SdlGLSurface> create(const GLSurfaceConfig& config);
    ~SdlGLSurface() override;

    bool makeCurrent() override;
    unsigned int framebuffer() const override { return 0; }
    int width() const override;
    int height() const override;
    bool isHeadless() const override { return false; }
    bool processEvents() override;
    void setTouchHandler(TouchHandler* handler) override
    {
        GLSurface::setTouchHandler(handler);
        _input.setTouchHandler(handler);
    }
    void setLifecycleHandler(LifecycleHandler* handler) override { _input.setLifecycleHandler(handler); }
    void setKeyboardHandler(KeyboardHandler* handler) override
    {
        GLSurface::setKeyboardHandler(handler);
        _input.setKeyboardHandler(handler);
    }
    float contentScale() const override;

    SDL_Window* window() const { return _window; }

protected:
    void doPresent() override;
    void applyTextInputActive(bool active) override { _input.setTextInputActive(active); }

private:
    SdlGLSurface() = default;
    bool init(const GLSurfaceConfig& config);
    void updateInputSizes();

    const SdlLibrary* _sdl = nullptr; // set by init, before anything else is made
    bool _videoStarted = false;
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    // Started once the context is current; ends before it.
    std::unique_ptr<CompilerWarmUp> _compilerWarmUp;
    SdlInput _input;
};

} // namespace hostkit
