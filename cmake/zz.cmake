# Small helpers every module uses, so that libraries and tests look alike.

# zz_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library with its public headers in include/; aliased as zz::NAME.
function(zz_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(zz_${name} STATIC ${ARG_SOURCES})
  add_library(zz::${name} ALIAS zz_${name})
  target_include_directories(zz_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(zz_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# zz_test(NAME SOURCES ... [DEPS ...] [LABELS ...])
# One GoogleTest binary per module, registered with CTest under the module's
# name so that `ctest -R NAME` runs just that module.
function(zz_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name}_test ${ARG_SOURCES})
  target_link_libraries(${name}_test PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name}_test)
  set_tests_properties(${name} PROPERTIES
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    ENVIRONMENT "ZZ_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data;ZZ_TEST_OUTPUT=${CMAKE_CURRENT_BINARY_DIR}/test-output")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# zz_benchmark(NAME SOURCES ... [DEPS ...])
function(zz_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
