# The tests of the Windows build, beside the suites and replays that tests/CMakeLists.txt runs as
# .exe: GDI against our rasterizer, PNG snapshots without libpng, the real program in a window.

# GDI and RasterLine / RasterPolygon on the same primitives, every pixel compared.
add_executable(gdi_parity ${CMAKE_CURRENT_LIST_DIR}/gdi_parity.cpp)
target_link_libraries(gdi_parity PRIVATE glyphorama_render gdi32)
add_test(NAME windows.gdi_parity COMMAND gdi_parity)

if(CMAKE_CROSSCOMPILING)
  # One Wine prefix per build folder, made before any test runs a Windows program.
  add_test(NAME windows.wine_prefix COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wine_prefix.sh ${GLYPHORAMA_WINEPREFIX})
  set_tests_properties(windows.wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)

  add_test(NAME windows.png_snapshots
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/png_snapshots.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
            $<TARGET_FILE:glyphorama-replay> ${CMAKE_CURRENT_BINARY_DIR}/windows_png)

  # The real program under Wine in a window on Xvfb. It runs alone: a Wine session that began
  # without a display cannot open windows, so it waits for the others' session to end.
  add_test(NAME windows.window_smoke
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_smoke.sh $<TARGET_FILE:glyphorama> $<TARGET_FILE:glyphorama-replay>
            ${CMAKE_CROSSCOMPILING_EMULATOR} ${GLYPHORAMA_WINEPREFIX}
            ${CMAKE_CURRENT_SOURCE_DIR}/replay/title_export/glphrm-000000294.ai ${CMAKE_CURRENT_BINARY_DIR}/windows_smoke
            ${PROJECT_SOURCE_DIR}/platform/win32/glyphorama.ico)
  set_tests_properties(windows.window_smoke PROPERTIES RUN_SERIAL ON TIMEOUT 120)

  # The Windows build has none of FFmpeg's libraries: a video is refused, in one line, before
  # the script is read.
  add_test(NAME windows.record_video_refused COMMAND glyphorama-replay --record x.mp4 nosuch.replay)
  set_tests_properties(windows.record_video_refused PROPERTIES
    PASS_REGULAR_EXPRESSION "glyphorama-replay: --record: this build cannot record video \\(\\.mp4, \\.webm\\): it has no FFmpeg libraries")

  get_property(wineTests DIRECTORY PROPERTY TESTS)
  list(REMOVE_ITEM wineTests windows.wine_prefix)
  set_tests_properties(${wineTests} PROPERTIES FIXTURES_REQUIRED wine)
endif()

# The .zip that CPack makes: the programs and their readme, and the programs' icon in each.
add_test(NAME windows.package
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}/platform/win32/glyphorama.ico
          ${CMAKE_OBJDUMP} ${CMAKE_CURRENT_BINARY_DIR}/windows_package)
