# The game's bundle, assembled in the build tree (build/<config>/resources): the
# committed files of resources/ and every resource tools/bundle generates. Programs in
# build/<config>/bin find it as ../resources; the source tree is never written.
find_program(BUNDLE_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${BUNDLE_PYTHON} -c "import PIL, cairosvg"
  RESULT_VARIABLE BUNDLE_PYTHON_MISSING OUTPUT_QUIET ERROR_QUIET)
if(BUNDLE_PYTHON_MISSING)
  message(FATAL_ERROR "tools/bundle needs Debian's python3-pil and python3-cairosvg: run scripts/install-deps.sh")
endif()

set(BUNDLE_DIR ${CMAKE_BINARY_DIR}/resources)
set(BUNDLE_STAMP ${CMAKE_BINARY_DIR}/bundle.stamp)
file(GLOB_RECURSE BUNDLE_INPUTS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tools/bundle/*
  ${PROJECT_SOURCE_DIR}/resources/*)
list(FILTER BUNDLE_INPUTS EXCLUDE REGEX "/__pycache__/")
# The manifest is an output too, so a deleted bundle is assembled again.
add_custom_command(OUTPUT ${BUNDLE_STAMP} ${BUNDLE_DIR}/.bundle-manifest
  COMMAND ${BUNDLE_PYTHON} -B ${PROJECT_SOURCE_DIR}/tools/bundle/build_bundle.py
    --source ${PROJECT_SOURCE_DIR}/resources --out ${BUNDLE_DIR}
    --preview ${CMAKE_BINARY_DIR}/bundle-preview --binary ${CMAKE_BINARY_DIR}/bundle-binary
    --stamp ${BUNDLE_STAMP}
  DEPENDS ${BUNDLE_INPUTS}
  COMMENT "Generating the game's resource bundle"
  VERBATIM)
add_custom_target(bundle ALL DEPENDS ${BUNDLE_STAMP})
