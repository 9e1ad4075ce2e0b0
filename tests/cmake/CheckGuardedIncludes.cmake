# cmake -DBUILD_DIR=<build folder> -P CheckGuardedIncludes.cmake
# Builds the probe, which must fail with one refusal for each guarded header.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target guarded_includes_probe
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "The probe compiled: engine code could include SDL, EGL, SQLite, curl or tinyxml2.")
endif()
foreach(header EGL/egl.h SDL2/SDL.h curl/curl.h sqlite3.h tinyxml2.h)
  string(FIND "${output}" "<${header}> is not this library's" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "No refusal of <${header}>:\n${output}")
  endif()
endforeach()
