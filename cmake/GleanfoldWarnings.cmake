# gleanfold_warnings(target): the warning set every target of ours is built with.
function(gleanfold_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
    -Wnon-virtual-dtor -Wcast-align -Wformat=2 -Wnull-dereference
    -Wno-multichar)  # four-character type and message codes are the platform idiom
  if(GLEANFOLD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
option(GLEANFOLD_WERROR "Treat warnings as errors" OFF)
