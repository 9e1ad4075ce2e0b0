/*
 * Shares one static record of the FT_Library, its holder count and a pending shutdown between
 * acquire, release and shutdown, so that reaching zero holders keeps the library loaded for the
 * next acquire unless a shutdown was asked for.
 */
#include "engine/text/FreeTypeLibrary.h"

#include "engine/core/Log.h"

namespace engine {

namespace {

struct LibraryState {
    FT_Library library = nullptr;
    int holders = 0;
    bool shutdownPending = false;
};

LibraryState& state()
{
    static LibraryState current;
    return current;
}

void finish(LibraryState& current)
{
    if (current.library != nullptr) {
        FT_Done_FreeType(current.library);
        current.library = nullptr;
    }
    current.shutdownPending = false;
}

} // namespace

FT_Library FreeTypeLibrary::acquire()
{
    LibraryState& current = state();
    if (current.library == nullptr) {
        const FT_Error error = FT_Init_FreeType(&current.library);
        if (error != 0) {
            log("FreeType: the library cannot be initialised (error %d)", error);
            // A null library after a failure keeps isInitialized false and lets the next acquire
            // try again; the holder count is untouched, so a failed acquire must not be matched by
            // a release.
            current.library = nullptr;
            return nullptr;
        }
    }
    // A new holder after a shutdown request keeps the library; the request stands.
    ++current.holders;
    return current.library;
}

void FreeTypeLibrary::release()
{
    LibraryState& current = state();
    if (current.holders <= 0) {
        log("FreeType: library released more often than acquired; ignored");
        return;
    }
    --current.holders;
    // With two holders and a shutdown pending, the first release leaves one and the second ends
    // the library.
    if (current.holders == 0 && current.shutdownPending) {
        finish(current);
    }
}

void FreeTypeLibrary::shutdown()
{
    LibraryState& current = state();
    if (current.holders > 0) {
        current.shutdownPending = true;
        return;
    }
    finish(current);
}

bool FreeTypeLibrary::isInitialized()
{
    return state().library != nullptr;
}

int FreeTypeLibrary::getHolderCount()
{
    return state().holders;
}

} // namespace engine
