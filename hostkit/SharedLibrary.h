#pragma once

#include <string>

namespace hostkit {

// A system library opened when the program first needs it instead of at process start:
// every library the program links is loaded and relocated before main, and those only
// some runs use (a window, sound files, HTTP) pull in dozens more. The code stays
// mapped after the handle closes (other objects may still hold its functions).
class SharedLibrary {
public:
    // Opens the library of that file name (found as the dynamic loader finds any);
    // logs why when it cannot.
    explicit SharedLibrary(const char* fileName);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool isOpen() const { return _handle != nullptr; }
    const std::string& fileName() const { return _fileName; }

    // Points the slot at the library's function of that name; false (logged) when the
    // library is not open or lacks it. The slot's type says how the function is called,
    // so take it from the library's own declaration: decltype(&name).
    template <typename Function>
    bool bind(Function*& slot, const char* name) const
    {
        slot = reinterpret_cast<Function*>(symbol(name));
        return slot != nullptr;
    }

private:
    void* symbol(const char* name) const;

    void* _handle = nullptr;
    std::string _fileName;
};

} // namespace hostkit
