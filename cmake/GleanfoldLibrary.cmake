# gleanfold_library(name SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...])
#
# A static library of ours. Its public headers are in include/ beside its
# sources, and only those are on the include path of whoever links `name`.
# The folder's other headers are its own; `name_private` adds them, for the
# library's tests and for the few platform libraries that build on them.
function(gleanfold_library name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPENDS} PRIVATE ${L_PRIVATE_DEPENDS})
  gleanfold_warnings(${name})

  add_library(${name}_private INTERFACE)
  target_include_directories(${name}_private INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
  # Private headers may build on what the library uses privately.
  target_link_libraries(${name}_private INTERFACE ${name} ${L_PRIVATE_DEPENDS})
endfunction()
