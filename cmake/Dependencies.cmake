# External libraries (Debian packages, see scripts/install-deps.sh), gathered in one
# interface target every engine library links.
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
pkg_check_modules(EXT REQUIRED IMPORTED_TARGET
  egl glesv2 sdl2 libwebp tinyxml2 minizip libxxhash openal sndfile libunibreak)

add_library(engine_deps INTERFACE)
target_include_directories(engine_deps INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(engine_deps INTERFACE
  PkgConfig::EXT ZLIB::ZLIB OpenSSL::Crypto PNG::PNG JPEG::JPEG TIFF::TIFF CURL::libcurl
  SQLite::SQLite3 Freetype::Freetype Fontconfig::Fontconfig Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(engine_deps INTERFACE GL_GLEXT_PROTOTYPES
  ENGINE_SOURCE_RESOURCES="${PROJECT_SOURCE_DIR}/resources"
  ENGINE_BUNDLE_RESOURCES="${CMAKE_BINARY_DIR}/resources")
