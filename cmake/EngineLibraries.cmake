set(ENGINE_LIBRARIES "" CACHE INTERNAL "")

# engine_library(name dir...): a static library of the .cpp files in the folders.
function(engine_library name)
  set(sources "")
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC engine_deps)
  set(ENGINE_LIBRARIES ${ENGINE_LIBRARIES} ${name} CACHE INTERNAL "")
endfunction()

# Every binary holds every object file, so classes that register themselves by name
# are always present.
function(engine_link_all)
  add_library(engine_all INTERFACE)
  foreach(lib IN LISTS ENGINE_LIBRARIES)
    target_link_libraries(engine_all INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
  target_link_libraries(engine_all INTERFACE engine_deps)
endfunction()
