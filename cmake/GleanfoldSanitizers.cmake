# GLEANFOLD_SANITIZE: empty, "address,undefined" or "thread"; applied to the whole build.
set(GLEANFOLD_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")
if(GLEANFOLD_SANITIZE)
  add_compile_options(-fsanitize=${GLEANFOLD_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${GLEANFOLD_SANITIZE})
endif()

# GLEANFOLD_FUZZ: the libFuzzer targets (clang only). Coverage feedback must
# come from the code under test too, so the whole build is instrumented for it.
option(GLEANFOLD_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(GLEANFOLD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "GLEANFOLD_FUZZ=ON needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
