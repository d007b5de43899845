# Libraries every native part may use. GTK and WebKit are found only in
# src/platform, so nothing else can include them.
find_package(Threads REQUIRED)
find_package(Boost 1.81.0 EXACT CONFIG REQUIRED COMPONENTS system)
find_package(nlohmann_json 3 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(PkgConfig REQUIRED)
if(ORVELLE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ORVELLE_BENCH)
  find_package(benchmark REQUIRED)
endif()
