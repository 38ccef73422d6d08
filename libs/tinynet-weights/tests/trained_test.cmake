# Names two trained files with the build options and checks that the program
# embeds exactly them and that the placeholder flag is clear.
#   cmake -DWORK=<scratch> -DROOT=<source root> -DCXX=<compiler> -P trained_test.cmake
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/selfie.zqn1 "ZQN1 trained selfie")
file(WRITE ${WORK}/movenet.zqn1 "ZQN1 trained movenet, longer")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/trained -B ${WORK}/build -G Ninja -DROOT=${ROOT}
          -DCMAKE_CXX_COMPILER=${CXX} -DZZ_TINYNET_TRAINED_SELFIE=${WORK}/selfie.zqn1
          -DZZ_TINYNET_TRAINED_MOVENET=${WORK}/movenet.zqn1
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "build failed:\n${out}")
endif()
execute_process(COMMAND ${WORK}/build/show_weights RESULT_VARIABLE code OUTPUT_VARIABLE shown)
set(expected "placeholder=0\nfile=ZQN1 trained selfie\nfile=ZQN1 trained movenet, longer\n")
if(NOT code EQUAL 0 OR NOT shown STREQUAL expected)
  message(FATAL_ERROR "expected\n${expected}got (exit ${code})\n${shown}")
endif()

# Only one of the two named: refused at configure time.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/trained -B ${WORK}/half -G Ninja -DROOT=${ROOT}
          -DCMAKE_CXX_COMPILER=${CXX} -DZZ_TINYNET_TRAINED_SELFIE=${WORK}/selfie.zqn1
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(REGEX REPLACE "[ \t\r\n]+" " " text "${out}")
if(code EQUAL 0 OR NOT text MATCHES "must both name ZQN1 files")
  message(FATAL_ERROR "one trained file alone was accepted:\n${out}")
endif()
