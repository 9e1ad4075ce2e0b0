/*
 * Holds what surfaces share whatever their back end: which one is current on each thread, the
 * order of steps around presenting a frame or switching text input, and reading the drawing back.
 * A back end reports its context through becameCurrent and supplies doPresent,
 * applyTextInputActive, the framebuffer and its size.
 */
#include "hostkit/GLSurface.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cstring>

namespace hostkit {

GLProc glProcAddress(const char* name)
{
    return eglGetProcAddress(name);
}

bool hasExtensionName(const char* list, const char* name)
{
    if (list == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    // A hit inside a longer name does not count: for GL_EXT_foo in "GL_EXT_foo_bar GL_EXT_foo" the
    // first hit ends at '_', so the search moves on and accepts the second.
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + 1, name)) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[length] == '\0' || p[length] == ' ';
        if (startOk && endOk) {
            return true;
        }
    }
    return false;
}

namespace {

thread_local GLSurface* t_currentSurface = nullptr;

} // namespace

GLSurface::~GLSurface()
{
    // Another surface may have become current since; its entry must stay.
    if (t_currentSurface == this) {
        t_currentSurface = nullptr;
    }
}

GLSurface* GLSurface::current()
{
    return t_currentSurface;
}

void GLSurface::becameCurrent()
{
    t_currentSurface = this;
}

void GLSurface::present()
{
    if (_presentObserver) {
        _presentObserver(*this);
    }
    doPresent();
}

void GLSurface::setTextInputActive(bool active)
{
    if (active == _textInputActive) {
        return;
    }
    using Notification = KeyboardHandler::Notification;
    // The handler hears the "will" notice while isTextInputActive still gives the old state, and
    // the "did" notice after the flag is set and applyTextInputActive has returned.
    notifyKeyboard(active ? Notification::WILL_SHOW : Notification::WILL_HIDE);
    _textInputActive = active;
    applyTextInputActive(active);
    notifyKeyboard(active ? Notification::DID_SHOW : Notification::DID_HIDE);
}

void GLSurface::notifyKeyboard(KeyboardHandler::Notification notification) const
{
    if (_keyboardHandler != nullptr) {
        _keyboardHandler->keyboardNotification(notification, KeyboardHandler::Frames());
    }
}

std::vector<uint8_t> GLSurface::readPixels() const
{
    const int w = width();
    const int h = height();
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    if (pixels.empty()) {
        return pixels;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));

    // GL rows start at the bottom.
    const size_t stride = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> row(stride);
    // Swaps rows from the outside in: with h = 5, rows 0 and 4 and then 1 and 3 trade places, and
    // row 2 stays.
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* top = pixels.data() + static_cast<size_t>(y) * stride;
        uint8_t* bottom = pixels.data() + static_cast<size_t>(h - 1 - y) * stride;
        std::memcpy(row.data(), top, stride);
        std::memcpy(top, bottom, stride);
        std::memcpy(bottom, row.data(), stride);
    }
    return pixels;
}

} // namespace hostkit
