# Builds the program for the browser, and its tools and tests for Node, with Debian's Emscripten
# (the package emscripten: it brings its system libraries prebuilt, so nothing is built into its
# cache and nothing is downloaded). Programs come out as NAME.js beside NAME.wasm; the tests run
# them with node (CMAKE_CROSSCOMPILING_EMULATOR, set by Debian's file).
# The project's own flags (-ffp-contract=off, no fast math) apply unchanged.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emcc runs its JavaScript tools with node, and they load modules (acorn) from Debian's node
# folder, which only Debian's own node searches by itself: every link names it.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
