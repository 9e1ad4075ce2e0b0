#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/TempDir.h"

namespace testsupport {

// A German numeric locale, built with localedef for one test and in force while this
// lives: the C library's atof then reads "3.5" as 3. active() is false where localedef
// cannot build it.
class CommaDecimalLocale {
public:
    CommaDecimalLocale()
    {
        const std::string build = "localedef -i de_DE -f ISO-8859-1 " + _dir.path() + "/de_DE 2>/dev/null";
        if (std::system(build.c_str()) != 0) {
            return;
        }
        _path.emplace("LOCPATH", _dir.path().c_str());
        _active = std::setlocale(LC_NUMERIC, "de_DE") != nullptr && std::atof("3.5") == 3.0;
    }
    ~CommaDecimalLocale() { std::setlocale(LC_NUMERIC, "C"); }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool active() const { return _active; }

private:
    testfiles::TempDir _dir;
    std::optional<testfiles::ScopedEnv> _path;
    bool _active = false;
};

} // namespace testsupport
