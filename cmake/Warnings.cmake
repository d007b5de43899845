# One warning set for every native target of ours.
add_library(orvelle_warnings INTERFACE)
target_compile_options(orvelle_warnings INTERFACE -Wall -Wextra)
if(ORVELLE_WERROR)
  target_compile_options(orvelle_warnings INTERFACE -Werror)
endif()
