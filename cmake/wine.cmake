# Runs the Windows programs of a cross-build under Wine: tests, and test discovery if any.
#
# Every program runs through the generated script wine-run in the build folder, in one Wine
# prefix of the build's own (build/<preset>/wineprefix, made by the test wine.prefix). Wine's
# background services inherit the standard output and error of the process that started them,
# so wine-run hands Wine files, never the caller's pipes, and copies them out when the program
# has ended.
find_program(WINE_PROGRAM wine REQUIRED)
set(GLYPHORAMA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
