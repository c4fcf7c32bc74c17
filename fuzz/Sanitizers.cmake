# The fuzzing build (-DFUZZING=ON, clang only): every C++ source compiled
# with AddressSanitizer, UndefinedBehaviorSanitizer (any report ends the
# run) and libFuzzer's coverage instrumentation, so that the libraries the
# fuzz targets call are instrumented as well as the targets.
option(FUZZING "Build the libFuzzer targets, everything with sanitizers (clang)" OFF)
if(FUZZING)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FUZZING needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${sanitizers};-fsanitize=fuzzer-no-link>")
  add_link_options(-fsanitize=address,undefined)
endif()
