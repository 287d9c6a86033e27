# The tests of the Windows build, beside the suites and replays that tests/CMakeLists.txt runs
# through the emulator: GDI against our rasterizer, and the real program in a window.

# GDI and RasterLine / RasterPolygon on the same primitives, every pixel compared.
add_executable(gdi_parity ${CMAKE_CURRENT_LIST_DIR}/gdi_parity.cpp)
target_link_libraries(gdi_parity PRIVATE glyphorama_core gdi32)
add_test(NAME gdi_parity COMMAND gdi_parity)

if(CMAKE_CROSSCOMPILING)
  # One Wine prefix per build folder, made before any test runs a Windows program.
  add_test(NAME wine.prefix COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wine_prefix.sh ${GLYPHORAMA_WINEPREFIX})
  set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)

  get_property(wineTests DIRECTORY PROPERTY TESTS)
  list(REMOVE_ITEM wineTests wine.prefix)
  set_tests_properties(${wineTests} PROPERTIES FIXTURES_REQUIRED wine)
endif()
