# Compiler flags of the fuzzing build: every library is instrumented for libFuzzer's coverage and
# built with AddressSanitizer and UndefinedBehaviorSanitizer; only the targets link the fuzzer's
# driver (fuzz/CMakeLists.txt). The normal g++ build never reads this file.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QM_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()
if(QM_SANITIZE)
  message(FATAL_ERROR "QM_FUZZ brings its own sanitizers; leave QM_SANITIZE off")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
