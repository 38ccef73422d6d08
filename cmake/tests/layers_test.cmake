# Checks the layer, include, name and module map checks on copies of the
# fixture tree: a sound tree configures and passes; an upward link, an unlisted
# module folder, a library or include prefix its folder does not name each
# fail to configure with their message; an upward, undeclared or private
# include, a cycle and a namespace its folder does not name each fail the
# checks with theirs; a module without a one-sentence description, a module
# folder inside a module of another layer and a folder holding modules of two
# layers fail the module map.
#   cmake -DWORK=<scratch folder> -DPYTHON=<python3> -P layers_test.cmake
set(fixture ${CMAKE_CURRENT_LIST_DIR}/layers)
get_filename_component(cmake_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

# run_case(<case> <stage that fails: configure, check, map or none> <message> [<file> <line to add to it>]...)
function(run_case case failing expect_text)
  set(tree ${WORK}/${case}/source)
  file(REMOVE_RECURSE ${WORK}/${case})
  file(COPY ${fixture}/ DESTINATION ${tree})
  set(additions ${ARGN})
  while(additions)
    list(POP_FRONT additions file line)
    file(APPEND ${tree}/${file} "${line}\n")
  endwhile()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${WORK}/${case}/build -DCASE=${case} -DZZ_CMAKE_DIR=${cmake_dir}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(stage configure)
  if(code EQUAL 0)
    set(stage check)
    execute_process(
      COMMAND ${PYTHON} -B ${cmake_dir}/check_includes.py ${tree} ${WORK}/${case}/build/zz_modules.txt
      RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(code EQUAL 0)
      execute_process(
        COMMAND ${PYTHON} -B ${cmake_dir}/check_names.py ${tree} ${WORK}/${case}/build/zz_modules.txt
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    endif()
    if(code EQUAL 0)
      set(stage map)
      execute_process(
        COMMAND ${PYTHON} -B ${cmake_dir}/module_map.py ${tree} ${WORK}/${case}/build/zz_modules.txt
          ${WORK}/${case}/modules.md --write
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    endif()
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

run_case(sound none "")
run_case(upward configure "zz_low (foundation, modules/low) links zz_high (common)")
run_case(unlisted configure "modules/high has a CMakeLists.txt but is not in the module list")
run_case(upward_include check
  "modules/low/include/low/low.hpp:6: upward include: modules/low (foundation) includes \"high/high.hpp\" of modules/high (common)"
  modules/low/include/low/low.hpp "#include \"high/high.hpp\"")
run_case(undeclared_include check
  "modules/mid/include/mid/mid.hpp:7: undeclared include: \"low/low.hpp\" is in modules/low, which modules/mid does not link"
  modules/mid/include/mid/mid.hpp "#include <low/low.hpp>")
run_case(private_include check
  "modules/high/include/high/high.hpp:14: private include: \"../../../low/src/hidden.hpp\" is modules/low/src/hidden.hpp, not in a public include folder of modules/low"
  modules/high/include/high/high.hpp "#include \"../../../low/src/hidden.hpp\"")
run_case(cycle check
  "cycle: modules/high -> modules/mid -> modules/high: modules/high/include/high/high.hpp:6 includes \"mid/mid.hpp\"; modules/mid/CMakeLists.txt links modules/high")
run_case(wrong_target configure
  "zz_library(middle) in modules/mid: the folder names its library zz::mid (a further one zz::mid_<what>)"
  modules/mid/CMakeLists.txt "zz_library(middle)")
run_case(wrong_prefix configure
  "zz_library(mid) in modules/mid: include/low/mid.hpp is not under include/mid/, the include prefix the folder names"
  modules/mid/include/low/mid.hpp "#pragma once")
run_case(wrong_namespace check
  "modules/mid/include/mid/mid.hpp:7: namespace: modules/mid declares names in namespace low; its public headers declare them in namespace mid"
  modules/mid/include/mid/mid.hpp "namespace low { enum class Level { one, two } }")
# A folder still being renamed is left to its renaming.
run_case(pending none ""
  modules/mid/include/mid/mid.hpp "namespace low { enum class Level { one, two } }"
  cmake/module_names_pending.txt "modules/mid  # renamed by another branch")
run_case(undescribed map
  "modules/high has no description: give its first library one sentence saying what the module is")
run_case(two_sentences map
  "modules/high: its description is not one sentence ending in a full stop: \"The top of the tree. It links the other two.\"")
run_case(nested map
  "modules/mid/inner (foundation) sits inside modules/mid (common): a module folder holds only modules of its own layer"
  modules/mid/inner/CMakeLists.txt "zz_library(mid_inner DESCRIPTION \"A foundation module in a common one's folder.\")")
# A module's testing/ folder is the testing layer's.
run_case(nested_testing none ""
  modules/mid/testing/CMakeLists.txt "zz_library(mid_testing DESCRIPTION \"What the tests of mid share.\")")
# A folder that is no module holds modules of one layer.
set(group_folders
  modules/group/left/CMakeLists.txt "zz_library(group_left DESCRIPTION \"The left one of a group.\")"
  modules/group/right/CMakeLists.txt "zz_library(group_right DESCRIPTION \"The right one of a group.\")")
run_case(group none "" ${group_folders})
run_case(mixed_group map
  "modules/group holds modules of 2 layers (foundation: modules/group/left; common: modules/group/right): a folder holds modules of one layer"
  ${group_folders})
