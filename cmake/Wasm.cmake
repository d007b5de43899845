# Builds wasm/ as a nested tree with emscripten's toolchain. It always runs
# its own (incremental) build so edits to crdt/ or src-common/ reach the pages.
include(ExternalProject)
find_program(EMCMAKE emcmake REQUIRED)
set(ORVELLE_WASM_OUT ${CMAKE_BINARY_DIR}/wasm-out)
set(wasm_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
if(CCACHE_PROGRAM)
  list(APPEND wasm_env EM_COMPILER_WRAPPER=${CCACHE_PROGRAM})
endif()
ExternalProject_Add(orvelle_wasm
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/wasm
  BINARY_DIR ${CMAKE_BINARY_DIR}/wasm-tree
  CONFIGURE_COMMAND ${wasm_env} ${EMCMAKE} ${CMAKE_COMMAND} -G Ninja
    -DCMAKE_BUILD_TYPE=Release -DORVELLE_WASM_OUT=${ORVELLE_WASM_OUT} -DORVELLE_WERROR=${ORVELLE_WERROR}
    <SOURCE_DIR>
  BUILD_COMMAND ${wasm_env} ${CMAKE_COMMAND} --build <BINARY_DIR>
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)
