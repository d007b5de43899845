# Libraries every native part may use. GTK and WebKit are found only in
# src/platform, so nothing else can include them.
find_package(Threads REQUIRED)
find_package(Boost 1.81.0 EXACT CONFIG REQUIRED COMPONENTS system)
find_package(nlohmann_json 3 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(PkgConfig REQUIRED)

# PDF work: QPDF for the object layer, MuPDF for text (Debian ships it as
# static archives, so its own libraries are linked as its static flags list
# them, with HarfBuzz, which they leave out), libjpeg-turbo for images.
pkg_check_modules(QPDF REQUIRED IMPORTED_TARGET libqpdf)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(MUPDF REQUIRED mupdf harfbuzz)
add_library(orvelle_mupdf INTERFACE)
target_include_directories(orvelle_mupdf SYSTEM INTERFACE ${MUPDF_STATIC_INCLUDE_DIRS})
target_link_libraries(orvelle_mupdf INTERFACE ${MUPDF_STATIC_LDFLAGS})
add_library(orvelle_pdf_libs INTERFACE)
target_compile_definitions(orvelle_pdf_libs INTERFACE POINTERHOLDER_TRANSITION=4)
target_link_libraries(orvelle_pdf_libs INTERFACE PkgConfig::QPDF PkgConfig::LIBJPEG orvelle_mupdf)
if(ORVELLE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ORVELLE_BENCH)
  find_package(benchmark REQUIRED)
endif()
