/*
 * Turns a relative resource path into a bundle path, falling back to the input.
 */
#include "engine/audio/ios/SndUtilities.h"

#include "hostkit/Bundle.h"

namespace audio {

std::string SndUtilities::fullPathFromRelativePath(const std::string& relPath)
{
    if (relPath.empty() || relPath[0] == '/') {
        return relPath;
    }
    // "sfx/ui/click.wav" splits into "sfx/ui/", slash kept, and "click.wav"; a bare name gets an
    // empty directory.
    const size_t slash = relPath.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : relPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? relPath : relPath.substr(slash + 1);
    const std::string found = hostkit::Bundle::pathForResource(name, directory);
    return found.empty() ? relPath : found;
}

} // namespace audio
