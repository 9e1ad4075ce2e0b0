# External libraries (Debian packages, see scripts/install-deps.sh), one imported target
# each. A library names the ones it uses with LINKS in engine_library (EngineLibraries.cmake).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(LIBUNIBREAK REQUIRED IMPORTED_TARGET libunibreak)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)

# Libraries the program loads when it first needs them (hostkit/SharedLibrary.h), not at
# start: their headers only, nothing to link.
foreach(package SDL2 CURL SNDFILE)
  string(TOLOWER ${package} name)
  add_library(${name}_headers INTERFACE)
endforeach()
target_include_directories(sdl2_headers INTERFACE ${SDL2_INCLUDE_DIRS})
target_compile_options(sdl2_headers INTERFACE ${SDL2_CFLAGS_OTHER})
target_include_directories(curl_headers INTERFACE ${CURL_INCLUDE_DIRS})
target_include_directories(sndfile_headers INTERFACE ${SNDFILE_INCLUDE_DIRS})
target_compile_options(sndfile_headers INTERFACE ${SNDFILE_CFLAGS_OTHER})
add_library(crypto_headers INTERFACE)
target_include_directories(crypto_headers INTERFACE ${OPENSSL_INCLUDE_DIR})

# What every project library and program compiles with: includes from the source root,
# GL extension prototypes, the source tree's resource folder and the build's bundle.
add_library(engine_base INTERFACE)
target_include_directories(engine_base INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(engine_base INTERFACE GL_GLEXT_PROTOTYPES
  ENGINE_SOURCE_RESOURCES="${PROJECT_SOURCE_DIR}/resources"
  ENGINE_BUNDLE_RESOURCES="${CMAKE_BINARY_DIR}/resources")

# Headers only the library that links their package may include. Under engine/, a library
# that does not LINK the package gets a folder of same-named headers that stop the compile
# (engine_library adds it before the system folders).
set(ENGINE_GUARDED_PACKAGES SDL2 EGL SQLITE CURL TINYXML2)
set(ENGINE_GUARD_SDL2_TARGET sdl2_headers)
set(ENGINE_GUARD_EGL_TARGET PkgConfig::EGL)
set(ENGINE_GUARD_SQLITE_TARGET SQLite::SQLite3)
set(ENGINE_GUARD_CURL_TARGET curl_headers)
set(ENGINE_GUARD_TINYXML2_TARGET PkgConfig::TINYXML2)

# engine_guard_headers(<package> <include root> <glob relative to the root>...)
function(engine_guard_headers package root)
  set(folder ${PROJECT_BINARY_DIR}/guarded-includes/${package})
  file(REMOVE_RECURSE ${folder})
  file(GLOB_RECURSE headers RELATIVE ${root} LIST_DIRECTORIES false ${ARGN})
  if(NOT headers)
    message(FATAL_ERROR "No ${package} headers under ${root}")
  endif()
  foreach(header IN LISTS headers)
    file(WRITE ${folder}/${header}
      "#error \"<${header}> is not this library's: only a library that LINKS ${package} includes it (cmake/EngineLibraries.cmake)\"\n")
  endforeach()
  set(ENGINE_GUARD_${package}_DIR ${folder} PARENT_SCOPE)
endfunction()

find_path(EGL_HEADER_ROOT EGL/egl.h REQUIRED)
find_path(SDL2_HEADER_ROOT SDL2/SDL.h REQUIRED)
find_path(TINYXML2_HEADER_ROOT tinyxml2.h REQUIRED)
engine_guard_headers(SDL2 ${SDL2_HEADER_ROOT} ${SDL2_HEADER_ROOT}/SDL2/*.h)
engine_guard_headers(EGL ${EGL_HEADER_ROOT} ${EGL_HEADER_ROOT}/EGL/*.h)
engine_guard_headers(SQLITE ${SQLite3_INCLUDE_DIRS} ${SQLite3_INCLUDE_DIRS}/sqlite3*.h)
engine_guard_headers(CURL ${CURL_INCLUDE_DIRS} ${CURL_INCLUDE_DIRS}/curl/*.h)
engine_guard_headers(TINYXML2 ${TINYXML2_HEADER_ROOT} ${TINYXML2_HEADER_ROOT}/tinyxml2.h)
