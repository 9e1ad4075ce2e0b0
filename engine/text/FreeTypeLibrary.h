#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace engine {

// The process-wide FreeType library. Every face and stroker holds it through acquire;
// a shutdown asked for while any is alive waits until the last one is released, so
// the order in which fonts and the library go at exit does not matter. Main thread only.
class FreeTypeLibrary {
public:
    // The library, initialised on first need, with one more holder; null (logged)
    // when FreeType cannot be initialised.
    static FT_Library acquire();
    static void release();
    // Done at once without holders, else when the last holder is released.
    static void shutdown();

    static bool isInitialized();
    static int getHolderCount();
};

} // namespace engine
