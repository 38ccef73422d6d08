# Checks the layer check and the include check on copies of the fixture tree:
# a sound tree configures and passes; an upward link and an unlisted module
# folder each fail to configure with their message; an upward, undeclared or
# private include and a cycle each fail the include check with theirs.
#   cmake -DWORK=<scratch folder> -DPYTHON=<python3> -P layers_test.cmake
set(fixture ${CMAKE_CURRENT_LIST_DIR}/layers)
get_filename_component(cmake_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

# run_case(<case> <file to add a line to, or ""> <line> <stage that fails: configure, check or none> <message>)
function(run_case case file line failing expect_text)
  set(tree ${WORK}/${case}/source)
  file(REMOVE_RECURSE ${WORK}/${case})
  file(COPY ${fixture}/ DESTINATION ${tree})
  if(file)
    file(APPEND ${tree}/${file} "${line}\n")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${WORK}/${case}/build -DCASE=${case} -DZZ_CMAKE_DIR=${cmake_dir}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(stage configure)
  if(code EQUAL 0)
    set(stage check)
    execute_process(
      COMMAND ${PYTHON} -B ${cmake_dir}/check_includes.py ${tree} ${WORK}/${case}/build/zz_modules.txt
      RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  endif()
  if(code EQUAL 0)
    set(stage none)
  endif()
  if(NOT stage STREQUAL failing)
    message(FATAL_ERROR "${case}: expected ${failing} to fail, ${stage} failed\n${out}${err}")
  endif()
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${out}${err}")
  string(FIND "${text}" "${expect_text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${case}: expected \"${expect_text}\" in\n${out}${err}")
  endif()
endfunction()

run_case(sound "" "" none "")
run_case(upward "" "" configure "zz_low (foundation, modules/low) links zz_high (common)")
run_case(unlisted "" "" configure "modules/high has a CMakeLists.txt but is not in the module list")
run_case(upward_include modules/low/include/low/low.hpp "#include \"high/high.hpp\"" check
  "modules/low/include/low/low.hpp:3: upward include: modules/low (foundation) includes \"high/high.hpp\" of modules/high (common)")
run_case(undeclared_include modules/mid/include/mid/mid.hpp "#include <low/low.hpp>" check
  "modules/mid/include/mid/mid.hpp:3: undeclared include: \"low/low.hpp\" is in modules/low, which modules/mid does not link")
run_case(private_include modules/high/include/high/high.hpp "#include \"../../../low/src/hidden.hpp\"" check
  "modules/high/include/high/high.hpp:7: private include: \"../../../low/src/hidden.hpp\" is modules/low/src/hidden.hpp, not in a public include folder of modules/low")
run_case(cycle "" "" check
  "cycle: modules/high -> modules/mid -> modules/high: modules/high/include/high/high.hpp:6 includes \"mid/mid.hpp\"; modules/mid/CMakeLists.txt links modules/high")
