# gleanfold_warnings(target): the warning set every target of ours is built with.
option(GLEANFOLD_WERROR "Treat warnings as errors" OFF)

function(gleanfold_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
    -Wcast-align -Wformat=2 -Wnull-dereference
    -Wno-multichar)  # four-character type and message codes are the platform idiom
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # clang has no -Wshadow=local; its -Wshadow would also flag members.
    target_compile_options(${target} PRIVATE -Wshadow=local)
  endif()
  if(GLEANFOLD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
