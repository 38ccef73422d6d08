# Checks the old-spellings check on copies of the fixture tree: the tree with
# old spellings fails naming each file, line and message (not lines in
# comments, allowed paths, libs/base or build folders); without the refused
# file it passes; a rule without three columns stops the check.
#   cmake -DWORK=<scratch folder> -DPYTHON=<python3> -P spellings_test.cmake
set(fixture ${CMAKE_CURRENT_LIST_DIR}/spellings)
get_filename_component(cmake_dir ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

# run_case(<case> <file to remove, or ""> <rule line to add, or ""> <expected exit: 0 or failing> <exact output>)
function(run_case case remove rule expect_exit expect_out)
  set(tree ${WORK}/${case})
  file(REMOVE_RECURSE ${tree})
  file(COPY ${fixture}/ DESTINATION ${tree})
  if(remove)
    file(REMOVE ${tree}/${remove})
  endif()
  if(rule)
    file(APPEND ${tree}/cmake/spellings/fixture.tsv "${rule}\n")
  endif()
  execute_process(COMMAND ${PYTHON} -B ${cmake_dir}/check_spellings.py ${tree}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_exit STREQUAL "0" AND NOT code EQUAL 0)
    message(FATAL_ERROR "${case}: expected the check to pass, it failed with ${code}\n${out}${err}")
  elseif(NOT expect_exit STREQUAL "0" AND code EQUAL 0)
    message(FATAL_ERROR "${case}: expected the check to fail, it passed\n${out}${err}")
  endif()
  if(NOT "${out}${err}" STREQUAL "${expect_out}")
    message(FATAL_ERROR "${case}: expected output\n${expect_out}\ngot\n${out}${err}")
  endif()
endfunction()

run_case(refused "" "" failing
  "src/old/worker.cpp:5: threads start through base::spawn_thread
src/old/worker.cpp:7: threads are joined, never detached
src/old/worker.cpp:8: threads start through base::spawn_thread
src/old/worker.cpp:10: threads are joined, never detached
")
run_case(clean src/old/worker.cpp "" 0 "")
run_case(bad_rule src/old/worker.cpp "std::jthread\tsrc/*" failing
  "cmake/spellings/fixture.tsv:4: a rule has three TAB-separated columns, not 2
")
