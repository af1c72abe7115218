# The fuzz build (scripts/fuzz.sh, folder build-fuzz): every library compiled for clang's
# libFuzzer with the address and undefined-behaviour sanitizers, so that the fuzz targets in
# fuzz/ see inside the readers they drive. Included by the top level before its subdirectories.
option(WG_FUZZ "Build the fuzz targets with clang's libFuzzer" OFF)
if(WG_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "WG_FUZZ needs clang: configure with CC=clang CXX=clang++ (scripts/fuzz.sh does)")
  endif()
  # Undefined behaviour stops the run: reported and carried on past, libFuzzer would never keep
  # the input.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
