# gleanfold_add_test(name SOURCES ... [LIBS ...] [OFFSCREEN | XVFB [SCREEN WxHxD]] [HOME]
#                    [ENV ...] [CASES test=filter ...])
#
# One GoogleTest program of ours, linked with the test-support library and
# the sanitizers' suppressions, its cases registered with CTest.
#   OFFSCREEN  Qt's offscreen platform: the Qt window system without a screen.
#   XVFB       a real X server (Xvfb through xvfb-run). Each CASES entry is one
#              CTest test running the cases its gtest filter picks, one
#              application per process; the servers take turns. Such programs
#              are not built under ThreadSanitizer, which cannot see the locks of
#              Qt's own X11 and D-Bus threads (the offscreen tests cover ours).
#              SCREEN is the server's screen, 1024x768x24 unless given.
#   HOME       a home folder of the test's own in place of the user's.
find_package(GTest REQUIRED)
include(GoogleTest)

find_program(XVFB_RUN xvfb-run)
if(NOT XVFB_RUN)
  message(STATUS "xvfb-run not found: the X-server tests skip unless DISPLAY names a server")
endif()
if(GLEANFOLD_SANITIZE MATCHES "thread")
  message(STATUS "ThreadSanitizer build: the X-server tests will not be built")
endif()

function(gleanfold_add_test name)
  cmake_parse_arguments(T "OFFSCREEN;XVFB;HOME" "SCREEN" "SOURCES;LIBS;ENV;CASES" ${ARGN})
  if(NOT T_SCREEN)
    set(T_SCREEN 1024x768x24)
  endif()
  if(T_XVFB AND GLEANFOLD_SANITIZE MATCHES "thread")
    return()
  endif()
  add_executable(${name} ${T_SOURCES} $<TARGET_OBJECTS:gf_testing_suppressions>)
  if(T_HOME)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:gf_testing_home>)
  endif()
  gleanfold_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gf_testing GTest::gtest GTest::gtest_main)

  set(environment ${T_ENV})
  if(T_OFFSCREEN)
    list(APPEND environment "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT T_XVFB)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${environment}")
    return()
  endif()

  set(x_server "")
  if(XVFB_RUN)
    # Display numbers from 147 up, clear of other tests' servers started at the same time.
    set(x_server ${XVFB_RUN} -a -n 147 -s "-screen 0 ${T_SCREEN}")
  endif()
  # Told that there is no session bus, Qt's accessibility bridge starts at once;
  # left to look for one, it was seen to wait for ever under load.
  list(APPEND environment "QT_QPA_PLATFORM=xcb" "DBUS_SESSION_BUS_ADDRESS=disabled:")
  foreach(case ${T_CASES})
    string(REPLACE "=" ";" parts "${case}")
    list(GET parts 0 test)
    list(GET parts 1 filter)
    add_test(NAME ${test} COMMAND ${x_server} $<TARGET_FILE:${name}> --gtest_filter=${filter})
    # xvfb-run -a picks its display number racily: these take turns.
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "${environment}" TIMEOUT 120 RESOURCE_LOCK gleanfold_xvfb)
  endforeach()
endfunction()
