# GLEANFOLD_SANITIZE: empty, "address,undefined" or "thread"; applied to the whole build.
set(GLEANFOLD_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")
if(GLEANFOLD_SANITIZE)
  add_compile_options(-fsanitize=${GLEANFOLD_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${GLEANFOLD_SANITIZE})
endif()
