# Builds wasm/ as a nested tree with emscripten's toolchain. It always runs
# its own (incremental) build so edits to crdt/ or src-common/ reach the pages.
# The modules the pages load are built for the application; the module only
# the pages' tests and benchmarks load is a target of its own.
#
# The nested build takes as many jobs as the main one (the scripts hand
# theirs down in CMAKE_BUILD_PARALLEL_LEVEL), and the native libraries are
# compiled once it is done, so that the two never run more jobs together
# than the machine was given.
include(ExternalProject)
find_program(EMCMAKE emcmake REQUIRED)
set(ORVELLE_WASM_OUT ${CMAKE_BINARY_DIR}/wasm-out)
set(wasm_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
if(CCACHE_PROGRAM)
  list(APPEND wasm_env EM_COMPILER_WRAPPER=${CCACHE_PROGRAM})
endif()
set(wasm_tree ${CMAKE_BINARY_DIR}/wasm-tree)
ExternalProject_Add(orvelle_wasm
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/wasm
  BINARY_DIR ${wasm_tree}
  CONFIGURE_COMMAND ${wasm_env} ${EMCMAKE} ${CMAKE_COMMAND} -G Ninja
    -DCMAKE_BUILD_TYPE=Release -DORVELLE_WASM_OUT=${ORVELLE_WASM_OUT} -DORVELLE_WERROR=${ORVELLE_WERROR}
    <SOURCE_DIR>
  BUILD_COMMAND ${wasm_env} ${CMAKE_COMMAND} --build <BINARY_DIR> --target orvelle_crdt_wasm orvelle_common_wasm
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)
add_custom_target(orvelle_wasm_testing ALL
  COMMAND ${wasm_env} ${CMAKE_COMMAND} --build ${wasm_tree} --target orvelle_common_testing_wasm
  COMMENT "Building the WebAssembly module of the page tests"
  USES_TERMINAL)
add_dependencies(orvelle_wasm_testing orvelle_wasm)
