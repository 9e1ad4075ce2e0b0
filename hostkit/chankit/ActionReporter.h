#pragma once

#include <string>

namespace chankit::framework {

// A plug-in's one listener and how results reach it; Plugin is the plug-in class
// itself, handed to the listener with each result.
template <class Plugin, class Listener>
class ActionReporter {
public:
    void setActionListener(Listener* listener) { _listener = listener; }
    Listener* getActionListener() const { return _listener; }

protected:
    // Tells the listener, when there is one.
    void actionResult(int code, const std::string& message)
    {
        if (_listener != nullptr) {
            _listener->onActionResult(static_cast<Plugin*>(this), code, message.c_str());
        }
    }

private:
    Listener* _listener = nullptr;
};

} // namespace chankit::framework
