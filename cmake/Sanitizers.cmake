if(ORVELLE_SANITIZE)
  # Reports need only function names and line tables (-g1), and compressed
  # debug sections keep a sanitizer tree's objects at half their size: a full
  # tree ran a fresh machine's disk out.
  add_compile_options(-fsanitize=${ORVELLE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    -g1 -gz)
  add_link_options(-fsanitize=${ORVELLE_SANITIZE})
  if(ORVELLE_SANITIZE MATCHES "undefined")
    # The null and alignment checks keep a source record per pointer use,
    # three-quarters of a test program's size (data and its relocations);
    # a null dereference still stops under AddressSanitizer, and x86 loads
    # anything misaligned.
    add_compile_options(-fno-sanitize=null,alignment)
  endif()
  if(ORVELLE_SANITIZE MATCHES "address")
    # Every test case starts its program anew; a position-independent
    # program relocates all its sanitizer records at each start, which took
    # seconds for the largest test programs.
    add_link_options(-no-pie)
  endif()
endif()
if(ORVELLE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVELLE_FUZZ needs clang (configure with CXX=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
