option(GLEANFOLD_CHECK_HEADERS
  "Add the target check_headers, which compiles every public header alone" OFF)

# gleanfold_check_headers(target include_dir)
#
# With GLEANFOLD_CHECK_HEADERS, each header below include_dir is compiled alone
# (a source that includes it and nothing else) with the include paths, flags
# and warnings of whoever links `target`, warnings as errors; the target
# check_headers builds them all. scripts/check-headers.sh runs it.
function(gleanfold_check_headers target dir)
  if(NOT GLEANFOLD_CHECK_HEADERS)
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.h)
  if(NOT headers)
    return()
  endif()
  set(sources "")
  foreach(header ${headers})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
    string(MAKE_C_IDENTIFIER ${relative} stem)
    set(source ${PROJECT_BINARY_DIR}/header-check/${stem}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${target}_header_check OBJECT EXCLUDE_FROM_ALL ${sources})
  target_link_libraries(${target}_header_check PRIVATE ${target})
  gleanfold_warnings(${target}_header_check)
  target_compile_options(${target}_header_check PRIVATE -Werror)
  if(NOT TARGET check_headers)
    add_custom_target(check_headers)
  endif()
  add_dependencies(check_headers ${target}_header_check)
  # The script compares this list with the tree's, so that no include/ is missed.
  set_property(GLOBAL APPEND PROPERTY GLEANFOLD_CHECKED_HEADERS ${headers})
  get_property(checked GLOBAL PROPERTY GLEANFOLD_CHECKED_HEADERS)
  list(SORT checked)
  list(JOIN checked "\n" lines)
  file(WRITE ${PROJECT_BINARY_DIR}/checked-headers.txt "${lines}\n")
endfunction()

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
  gleanfold_check_headers(${name} ${CMAKE_CURRENT_SOURCE_DIR}/include)

  add_library(${name}_private INTERFACE)
  target_include_directories(${name}_private INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
  # Private headers may build on what the library uses privately.
  target_link_libraries(${name}_private INTERFACE ${name} ${L_PRIVATE_DEPENDS})
endfunction()
