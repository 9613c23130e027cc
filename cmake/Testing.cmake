# GoogleTest: the system's on Linux; for the Windows cross builds, compiled from the sources of
# Debian's googletest package with the same (-posix) compilers as our code.
if(NOT LINDAVAR_TESTS)
  return()
endif()

if(CMAKE_CROSSCOMPILING)
  set(LINDAVAR_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${LINDAVAR_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # The sources define the GTest:: aliases themselves.
else()
  find_package(GTest REQUIRED)
endif()

# lindavar_run_test(TEST PROGRAM arg...): one run of a test program, registered with ctest as
# TEST. Under wine a program is counted by its own summary, not by its exit code alone.
function(lindavar_run_test test program)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    add_test(NAME ${test}
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/gtest_summary.sh
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${program}> ${ARGN})
  else()
    add_test(NAME ${test} COMMAND ${program} ${ARGN})
  endif()
  set_tests_properties(${test} PROPERTIES TIMEOUT 600)
endfunction()

# lindavar_add_test(NAME source... LIBS lib...): one test program, registered with ctest as one
# test (under wine each start of a program costs a second, so we do not split per case).
function(lindavar_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main lindavar_warnings)
  if(CMAKE_CROSSCOMPILING)
    target_link_libraries(${name} PRIVATE -mconsole)
  endif()
  lindavar_run_test(${name} ${name} --gtest_brief=1)
endfunction()
