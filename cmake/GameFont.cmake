# The game's font: face 0 of Debian's WenQuanYi Micro Hei collection (it covers the
# Chinese texts), copied at build time into the bundle the build assembles
# (build/<config>/resources/fonts/), where the programs and the tests find it.
find_file(GAME_FONT_SOURCE wqy-microhei.ttc
  PATHS /usr/share/fonts/truetype/wqy
  NO_DEFAULT_PATH REQUIRED)
set(GAME_FONT ${BUNDLE_DIR}/fonts/wqy-microhei.ttc)
add_custom_command(OUTPUT ${GAME_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BUNDLE_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${GAME_FONT_SOURCE} ${GAME_FONT}
  DEPENDS ${GAME_FONT_SOURCE}
  COMMENT "Copying the game font from fonts-wqy-microhei")
add_custom_target(game_font ALL DEPENDS ${GAME_FONT})
add_dependencies(bundle game_font)
