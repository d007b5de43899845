# Builds the pages with Vite (after the WebAssembly modules they import) and
# packs the output into the executable: one blob plus a path table.
find_program(NPM npm REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ORVELLE_WEB_DIST ${CMAKE_BINARY_DIR}/web-dist)
file(GLOB_RECURSE web_inputs CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/web/src/*
  ${PROJECT_SOURCE_DIR}/web/pages/*
  ${PROJECT_SOURCE_DIR}/web/*.html
  ${PROJECT_SOURCE_DIR}/web/vite.config.ts
  ${PROJECT_SOURCE_DIR}/web/build-tools/*
  ${PROJECT_SOURCE_DIR}/web/package.json
  ${PROJECT_SOURCE_DIR}/LICENSE.txt)
list(FILTER web_inputs EXCLUDE REGEX "\\.test\\.tsx?$")

set(web_stamp ${CMAKE_BINARY_DIR}/web-dist.stamp)
set(wasm_dep)
if(ORVELLE_WASM)
  set(wasm_dep orvelle_wasm)
endif()
add_custom_command(
  OUTPUT ${web_stamp}
  COMMAND ${CMAKE_COMMAND} -E env
    ORVELLE_WASM_DIR=${CMAKE_BINARY_DIR}/wasm-out
    ORVELLE_WEB_DIST=${ORVELLE_WEB_DIST}
    ORVELLE_VERSION=${ORVELLE_VERSION}
    ORVELLE_PRODUCT_NAME=${ORVELLE_PRODUCT_NAME}
    ${NPM} run --silent build
  COMMAND ${CMAKE_COMMAND} -E touch ${web_stamp}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/web
  DEPENDS ${web_inputs} ${wasm_dep} ${CMAKE_BINARY_DIR}/wasm-out.stamp
  COMMENT "Building the pages"
  USES_TERMINAL)
# The wasm tree always rebuilds itself; this stamp changes only when a module does.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/wasm-out.stamp
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/stamp_if_changed.py
          ${CMAKE_BINARY_DIR}/wasm-out ${CMAKE_BINARY_DIR}/wasm-out.stamp
  DEPENDS ${wasm_dep}
  COMMENT "Checking the WebAssembly modules")
add_custom_target(orvelle_web DEPENDS ${web_stamp})

# The open-source notices of the native libraries the application is built
# with, read from the build itself once the core's objects exist.
set(core_notices)
if(ORVELLE_APP)
  set(core_notices ${ORVELLE_WEB_DIST}/notices/core-libraries.html)
  add_custom_command(
    OUTPUT ${core_notices} ${ORVELLE_WEB_DIST}/notices/core-libraries.json
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/core_notices.py ${CMAKE_BINARY_DIR} orvelle
            ${core_notices} ${ORVELLE_WEB_DIST}/notices/core-libraries.json
    DEPENDS ${web_stamp} orvelle_core orvelle_platform orvelle_common orvelle_crdt
            ${PROJECT_SOURCE_DIR}/scripts/core_notices.py
    COMMENT "Writing the notices of the native libraries")
endif()

set(asset_out ${CMAKE_BINARY_DIR}/assets)
add_custom_command(
  OUTPUT ${asset_out}/assets_blob.S ${asset_out}/assets_index.inc ${asset_out}/assets.bin
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/pack_assets.py ${ORVELLE_WEB_DIST} ${asset_out}
  DEPENDS ${web_stamp} ${core_notices} ${PROJECT_SOURCE_DIR}/scripts/pack_assets.py
  COMMENT "Packing the pages into the executable")
set_source_files_properties(${asset_out}/assets_blob.S PROPERTIES OBJECT_DEPENDS ${asset_out}/assets.bin)
set(ORVELLE_ASSET_SOURCES ${asset_out}/assets_blob.S ${asset_out}/assets_index.inc)
set(ORVELLE_ASSET_INCLUDE ${asset_out})
# Targets in other folders cannot attach to this folder's custom commands;
# they depend on this target instead.
add_custom_target(orvelle_assets DEPENDS ${asset_out}/assets_blob.S ${asset_out}/assets_index.inc ${asset_out}/assets.bin)
