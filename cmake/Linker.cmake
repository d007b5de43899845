# Native programs link with lld where it is installed (scripts/setup installs
# it): it links the application in about a third of the default linker's
# time, which every rebuild of the application waits for (bench/README.md).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ORVELLE_LINKER_LLD)
if(ORVELLE_LINKER_LLD)
  add_link_options(-fuse-ld=lld)
endif()
