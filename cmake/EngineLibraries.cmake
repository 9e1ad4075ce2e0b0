# engine_library(<name> DIRS <folder>... [DEPENDS <library>...] [LINKS <external>...]
#                [PUBLIC_LINKS <external>...])
#
# A static library of the .cpp and .c files in the folders; nothing is made while they
# hold none, so a library can be declared before its folder has code.
#   DEPENDS  the project's libraries below this one whose headers and code it uses. PUBLIC:
#            whatever uses this library sees them too. Names of libraries not made (no
#            sources yet) are skipped.
#   LINKS    the external libraries (imported targets, cmake/Dependencies.cmake) it uses
#            itself. PRIVATE: their headers reach no other library.
#   PUBLIC_LINKS  external libraries whose headers the library's own headers include:
#            whatever uses the library gets them too. Keep the list short.
#
# A library under engine/ that does not LINK SDL2, EGL, SQLite, curl or tinyxml2 cannot
# include their headers: the compile stops with an #error naming the header.
#
# Example, a new library of font atlases over the renderer:
#   engine_library(engine_text DIRS engine/text DEPENDS engine_render
#     LINKS Freetype::Freetype Fontconfig::Fontconfig)
#
# The edges go down only: a library depends on those declared before it. The one way up is
# the Director singleton (engine/director), which the lower layers reach at run time through
# Director::getInstance(); final binaries resolve it, since they link every library.
set(ENGINE_LIBRARIES "" CACHE INTERNAL "")

function(engine_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "DIRS;DEPENDS;LINKS;PUBLIC_LINKS")
  set(sources "")
  set(guarded FALSE)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
    if(dir MATCHES "^engine/")
      set(guarded TRUE)
    endif()
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC engine_base ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_LINKS})
  foreach(dependency IN LISTS ARG_DEPENDS)
    if(TARGET ${dependency})
      target_link_libraries(${name} PUBLIC ${dependency})
    endif()
  endforeach()
  if(guarded)
    engine_guard_includes(${name} ${ARG_LINKS} ${ARG_PUBLIC_LINKS})
  endif()
  set(ENGINE_LIBRARIES ${ENGINE_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()

# engine_guard_includes(<target> <linked external>...): the target's sources cannot include
# the headers of a guarded package (cmake/Dependencies.cmake) that is not among the links.
function(engine_guard_includes target)
  foreach(package IN LISTS ENGINE_GUARDED_PACKAGES)
    if(NOT ENGINE_GUARD_${package}_TARGET IN_LIST ARGN)
      target_include_directories(${target} BEFORE PRIVATE ${ENGINE_GUARD_${package}_DIR})
    endif()
  endforeach()
endfunction()

# engine_final_binary(<target>): a program links every library whole-archive, so classes
# that register themselves by name are always present. Only programs do this (libraries
# name what they use with DEPENDS), and a program links engine libraries only this way.
function(engine_final_binary target)
  # Highest first: every library comes before those it depends on, so none is listed twice.
  set(libraries ${ENGINE_LIBRARIES})
  list(REVERSE libraries)
  foreach(lib IN LISTS libraries)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    # The same library reached through another one's DEPENDS is linked whole too.
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
  endforeach()
endfunction()
