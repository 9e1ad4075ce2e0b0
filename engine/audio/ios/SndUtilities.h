#pragma once

#include <string>

namespace audio {

class SndUtilities {
public:
    // An absolute path as it is; otherwise the bundle resource named by the path's last
    // component in the folder its other components name, or the path itself when the
    // bundle has no such file.
    static std::string fullPathFromRelativePath(const std::string& relPath);
};

} // namespace audio
