# Configures the fixture tree three ways: a sound one configures, an upward
# link and an unlisted module folder each fail with their message.
#   cmake -DWORK=<scratch folder> -P layers_test.cmake
set(fixture ${CMAKE_CURRENT_LIST_DIR}/layers)
get_filename_component(cmake_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

function(configure case expect_ok expect_text)
  file(REMOVE_RECURSE ${WORK}/${case})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${fixture} -B ${WORK}/${case} -DCASE=${case} -DZZ_CMAKE_DIR=${cmake_dir}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT code EQUAL 0)
    message(FATAL_ERROR "${case}: configure failed\n${out}${err}")
  endif()
  if(NOT expect_ok AND code EQUAL 0)
    message(FATAL_ERROR "${case}: configure passed, expected it to fail")
  endif()
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${err}")
  if(expect_text AND NOT text MATCHES "${expect_text}")
    message(FATAL_ERROR "${case}: expected \"${expect_text}\" in\n${err}")
  endif()
endfunction()

configure(sound TRUE "")
configure(upward FALSE "zz_low \\(foundation, modules/low\\) links zz_high \\(feature\\)")
configure(unlisted FALSE "modules/high has a CMakeLists.txt but is not in the module list")
