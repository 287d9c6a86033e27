# GoogleTest for the cross-builds (Windows, WebAssembly). Debian ships its source (the package
# googletest) but no build for either target, so it is built here with the project.
set(GLYPHORAMA_GOOGLETEST_SOURCE /usr/src/googletest/googletest CACHE PATH "GoogleTest's source (its googletest folder)")
set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest with the project")
set(gtest_disable_pthreads ON CACHE BOOL "GoogleTest without pthreads")
add_subdirectory(${GLYPHORAMA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
