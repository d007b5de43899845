# Native trees with debug information (the sanitizer trees above all) run to
# gigabytes: static libraries are thin (they name their objects instead of
# copying them) and the debug sections of programs are compressed. The
# application is the exception (src/CMakeLists.txt): every rebuild relinks it,
# and the linker compresses its debug sections on one thread, which took
# two-thirds of that link's time (bench/README.md).
if(NOT EMSCRIPTEN)
  foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  endforeach()
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()
