// Compiled only by the build.GuardedIncludes test, as an engine library that links none of
// these packages would be: each include must stop the compile.
#include <EGL/egl.h>
#include <SDL2/SDL.h>
#include <curl/curl.h>
#include <sqlite3.h>
#include <tinyxml2.h>
