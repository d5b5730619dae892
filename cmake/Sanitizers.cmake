# Instrumented builds, each in its own build folder (see scripts/test --sanitize and scripts/fuzz).
#   ZT_SANITIZE: every target, third-party QuickJS included, under AddressSanitizer and
#                UndefinedBehaviorSanitizer; the first undefined behaviour ends the program.
#   ZT_FUZZ:     the same with clang's libFuzzer coverage, and the fuzz targets in tests/fuzz.
option(ZT_SANITIZE "Build with -fsanitize=address,undefined" OFF)
option(ZT_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(ZT_SANITIZE OR ZT_FUZZ)
  set(ZT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  if(ZT_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
      message(FATAL_ERROR "ZT_FUZZ needs clang (CC=clang CXX=clang++); scripts/fuzz sets it up")
    endif()
    # clang 14 cannot emit coroutines with debug information under both coverage and the
    # function-type check ("Cannot represent a difference across sections"); that one check
    # (calls through a function pointer of the wrong type) is left out of the fuzz build.
    list(APPEND ZT_SANITIZER_FLAGS -fsanitize=fuzzer-no-link -fno-sanitize=function)
  endif()
  if(ZT_SANITIZE AND NOT ZT_FUZZ)
    # -O1 and line tables: what the sanitizers need for speed and readable stacks, built in a
    # fraction of the time of -O2 with full debug information.
    list(APPEND ZT_SANITIZER_FLAGS -O1 -g1)
  endif()
  add_compile_options(${ZT_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()
