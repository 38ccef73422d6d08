# Small helpers every module uses, so that libraries and tests look alike.

# The layers of the module map, lowest first (what each holds: docs/modules.md).
# A module links only modules of its own layer or of a lower one; zz_modules
# refuses anything else. The studio's features stand in four tiers, common,
# media, services and surfaces; the testing layer holds what tests share, and
# only tests link it.
set(ZZ_LAYERS foundation library platform common media services surfaces program testing)
# The folders under which every CMakeLists.txt (outside tests/ and fuzz/) is a
# module that zz_modules must list.
if(NOT DEFINED ZZ_MODULE_ROOTS)
  set(ZZ_MODULE_ROOTS libs platform src camera renderer)
endif()

# zz_modules(<layer> <folder>... [<layer> <folder>...]...)
# Adds each module folder, which takes the layer named before it, then checks
# that no module links upward and that no module folder was left out.
function(zz_modules)
  set(layer "")
  set(listed)
  list(JOIN ZZ_LAYERS "\t" layers)
  set(manifest "layers\t${layers}")
  foreach(item IN LISTS ARGN)
    if(item IN_LIST ZZ_LAYERS)
      set(layer ${item})
      continue()
    endif()
    if(NOT layer)
      message(FATAL_ERROR "zz_modules: ${item} comes before any layer (one of ${ZZ_LAYERS})")
    endif()
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${item}/CMakeLists.txt)
      message(FATAL_ERROR "zz_modules: ${item} has no CMakeLists.txt")
    endif()
    set(ZZ_LAYER ${layer})
    set(ZZ_MODULE_FOLDER ${item})
    add_subdirectory(${item})
    list(APPEND listed ${item})
    list(APPEND manifest "module\t${item}\t${layer}")
  endforeach()
  _zz_check_unlisted("${listed}")
  _zz_check_layers()
  foreach(folder IN LISTS listed)
    _zz_describe_targets(${CMAKE_SOURCE_DIR}/${folder} ${folder} "${listed}")
    list(APPEND manifest ${ZZ_DESCRIBED})
  endforeach()
  list(JOIN manifest "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zz_modules.txt CONTENT "${text}\n" @ONLY)
endfunction()

# Sets ZZ_DESCRIBED in the caller to the manifest lines of every target made
# in `dir` and in its folders that are not modules of their own: the module
# list, each target's sources, include folders and direct links, and each
# module library's description, for the checks and the module map that read
# them outside CMake (cmake/check_includes.py, cmake/module_map.py).
function(_zz_describe_targets dir folder listed)
  set(lines)
  set(line_of_SOURCES "sources")
  set(line_of_INCLUDE_DIRECTORIES "includes")
  set(line_of_INTERFACE_INCLUDE_DIRECTORIES "public_includes")
  set(line_of_LINK_LIBRARIES "links")
  set(line_of_INTERFACE_LINK_LIBRARIES "links")
  get_property(modules GLOBAL PROPERTY ZZ_MODULE_TARGETS)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    set(kind other)
    if(target IN_LIST modules)
      set(kind module)
    endif()
    list(APPEND lines "target\t${target}\t${folder}\t${kind}\t${type}")
    if(kind STREQUAL "module")
      get_target_property(description ${target} ZZ_DESCRIPTION)
      # A list would split the sentence at its semicolons: they travel as %3B
      # (and a percent sign as %25), read back by cmake/zz_manifest.py.
      string(REPLACE "%" "%25" description "${description}")
      string(REPLACE ";" "%3B" description "${description}")
      list(APPEND lines "description\t${target}\t${description}")
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(property IN ITEMS SOURCES INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES LINK_LIBRARIES
                              INTERFACE_LINK_LIBRARIES)
      if(type STREQUAL "INTERFACE_LIBRARY" AND NOT property MATCHES "^INTERFACE_")
        continue()
      endif()
      get_target_property(values ${target} ${property})
      if(NOT values)
        continue()
      endif()
      set(line "${line_of_${property}}\t${target}")
      foreach(value IN LISTS values)
        string(REGEX REPLACE "^\\$<(BUILD_INTERFACE|LINK_ONLY):(.*)>$" "\\2" value "${value}")
        if(value MATCHES "\\$<")
          continue()
        endif()
        if(property MATCHES "LINK_LIBRARIES$")
          _zz_link_target(value "${value}")
          if(NOT value)
            continue()
          endif()
        else()
          cmake_path(ABSOLUTE_PATH value BASE_DIRECTORY ${source_dir} NORMALIZE)
        endif()
        string(APPEND line "\t${value}")
      endforeach()
      list(APPEND lines "${line}")
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${subdir})
    if(NOT relative IN_LIST listed)
      _zz_describe_targets(${subdir} ${folder} "${listed}")
      list(APPEND lines ${ZZ_DESCRIBED})
    endif()
  endforeach()
  set(ZZ_DESCRIBED "${lines}" PARENT_SCOPE)
endfunction()

function(_zz_check_unlisted listed)
  set(patterns)
  foreach(root IN LISTS ZZ_MODULE_ROOTS)
    list(APPEND patterns ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt)
      list(APPEND found ${root}/CMakeLists.txt)
    endif()
  endforeach()
  file(GLOB_RECURSE globbed RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${patterns})
  list(APPEND found ${globbed})
  foreach(file IN LISTS found)
    if(file MATCHES "(^|/)(tests|fuzz)/")
      continue()
    endif()
    get_filename_component(folder ${file} DIRECTORY)
    if(NOT folder IN_LIST listed)
      message(FATAL_ERROR "${folder} has a CMakeLists.txt but is not in the module list: add it to zz_modules "
                          "under its layer")
    endif()
  endforeach()
endfunction()

# Sets <out> in the caller to the target that a link names, through
# $<LINK_ONLY:...> and aliases; empty when the link is no target (a file, a
# flag, a package's library).
function(_zz_link_target out link)
  string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
  set(target "")
  if(TARGET "${link}")
    get_target_property(aliased ${link} ALIASED_TARGET)
    set(target ${link})
    if(aliased)
      set(target ${aliased})
    endif()
  endif()
  set(${out} "${target}" PARENT_SCOPE)
endfunction()

function(_zz_check_layers)
  get_property(targets GLOBAL PROPERTY ZZ_MODULE_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(layer ${target} ZZ_LAYER)
    list(FIND ZZ_LAYERS ${layer} rank)
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own_links ${target} LINK_LIBRARIES)
      list(APPEND links ${own_links})
    endif()
    foreach(link IN LISTS links)
      _zz_link_target(link "${link}")
      if(NOT link)
        continue()
      endif()
      get_target_property(link_layer ${link} ZZ_LAYER)
      if(NOT link_layer)
        continue()
      endif()
      list(FIND ZZ_LAYERS ${link_layer} link_rank)
      if(link_rank GREATER rank)
        get_target_property(folder ${target} SOURCE_DIR)
        file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${folder})
        message(FATAL_ERROR "${target} (${layer}, ${folder}) links ${link} (${link_layer}): a module links "
                            "only modules of its own layer or a lower one")
      endif()
    endforeach()
  endforeach()
endfunction()

# The folders whose modules are still being renamed (one a line, a comment
# after `#` says why); the name checks skip them.
set(ZZ_NAMES_PENDING ${CMAKE_SOURCE_DIR}/cmake/module_names_pending.txt)

# Refuses a library whose name or public include prefix differs from what its
# module folder names: <root>/<a>/<b> makes zz::<a>_<b> (or zz::<a>_<b>_<what>
# for a further library) with headers under include/<a>/<b>/, dashes as
# underscores (cmake/check_names.py also checks the namespaces).
function(_zz_check_name name)
  set(pending)
  if(EXISTS ${ZZ_NAMES_PENDING})
    file(STRINGS ${ZZ_NAMES_PENDING} lines)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "#.*" "" line "${line}")
      string(STRIP "${line}" line)
      list(APPEND pending "${line}")
    endforeach()
  endif()
  if(ZZ_MODULE_FOLDER IN_LIST pending)
    return()
  endif()
  string(REPLACE "/" ";" parts "${ZZ_MODULE_FOLDER}")
  list(LENGTH parts count)
  if(count GREATER 1)
    list(REMOVE_AT parts 0)
  endif()
  list(JOIN parts "_" module)
  list(JOIN parts "/" prefix)
  string(REPLACE "-" "_" module "${module}")
  string(REPLACE "-" "_" prefix "${prefix}")
  if(NOT name STREQUAL module AND NOT name MATCHES "^${module}_")
    message(FATAL_ERROR "zz_library(${name}) in ${ZZ_MODULE_FOLDER}: the folder names its library zz::${module} "
                        "(a further one zz::${module}_<what>)")
  endif()
  file(GLOB_RECURSE headers RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/include ${CMAKE_CURRENT_SOURCE_DIR}/include/*)
  foreach(header IN LISTS headers)
    if(NOT header MATCHES "^${prefix}/")
      message(FATAL_ERROR "zz_library(${name}) in ${ZZ_MODULE_FOLDER}: include/${header} is not under "
                          "include/${prefix}/, the include prefix the folder names")
    endif()
  endforeach()
endfunction()

# zz_optimised_sources(SOURCE...)
# Compiles each SOURCE optimised (-O2) in the sanitizer test build too, as in
# the release build. For code that loops over every pixel, sample, line or
# link: unoptimised, with the sanitizers' checks on each access, the tests that
# drive it at real sizes took seconds to minutes. The sanitizers check
# optimised code as well; such a file compiles outside its unity batch.
function(zz_optimised_sources)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS $<$<CONFIG:Debug>:-O2>)
endfunction()

# zz_library(NAME [DESCRIPTION "<one sentence>"] [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
# A static library with its public headers in include/, aliased as zz::NAME;
# without SOURCES a header-only library. Its layer is the one zz_modules gives
# its folder. The DESCRIPTION of a module's first library says in one sentence
# what the module is; the module map shows it and refuses a module without one
# (cmake/module_map.py).
function(zz_library name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DESCRIPTION" "SOURCES;DEPS;PRIVATE_DEPS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zz_library(${name}): unexpected ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ZZ_LAYER IN_LIST ZZ_LAYERS)
    message(FATAL_ERROR "zz_library(${name}): no layer; list the folder in zz_modules (under one of ${ZZ_LAYERS})")
  endif()
  _zz_check_name(${name})
  if(ARG_SOURCES)
    add_library(zz_${name} STATIC ${ARG_SOURCES})
    target_include_directories(zz_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(zz_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    if(ARG_PRIVATE_DEPS)
      message(FATAL_ERROR "zz_library(${name}): a header-only library has no PRIVATE_DEPS")
    endif()
    add_library(zz_${name} INTERFACE)
    target_include_directories(zz_${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(zz_${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(zz::${name} ALIAS zz_${name})
  string(REGEX REPLACE "[ \t\r\n]+" " " description "${ARG_DESCRIPTION}")
  string(STRIP "${description}" description)
  set_target_properties(zz_${name} PROPERTIES ZZ_LAYER ${ZZ_LAYER} ZZ_DESCRIPTION "${description}")
  set_property(GLOBAL APPEND PROPERTY ZZ_MODULE_TARGETS zz_${name})
endfunction()
# zz_test_paths(TARGET [INTERFACE] NAME=PATH...)
# Hands TARGET's sources (with INTERFACE, the sources of each target that links
# it) the files of the build or the source tree a test or benchmark needs: each
# NAME is defined as the string of PATH relative to the folder of the program
# those sources go into, which test_support::from_program
# (test_support/from_program.hpp) makes absolute again. An absolute path
# differs between clones in different folders, and every compile that named
# one missed the compiler cache in a fresh clone.
function(zz_test_paths target)
  set(scope PRIVATE)
  set(program_folder $<TARGET_FILE_DIR:${target}>)
  set(definitions ${ARGN})
  if(ARGV1 STREQUAL "INTERFACE")
    set(scope INTERFACE)
    set(program_folder $<TARGET_FILE_DIR:$<TARGET_PROPERTY:NAME>>)
    list(POP_FRONT definitions)
  endif()
  foreach(definition IN LISTS definitions)
    if(NOT definition MATCHES "^([A-Z0-9_]+)=(.+)$")
      message(FATAL_ERROR "zz_test_paths(${target}): ${definition} is not NAME=PATH")
    endif()
    target_compile_definitions(${target} ${scope}
      "${CMAKE_MATCH_1}=\"$<PATH:RELATIVE_PATH,${CMAKE_MATCH_2},${program_folder}>\"")
  endforeach()
  target_link_libraries(${target} ${scope} zz::test_support)
endfunction()

# The command that runs a test on a private X display of its own, before the test's own command.
set(ZZ_OWN_DISPLAY bash ${CMAKE_SOURCE_DIR}/libs/test-support/own_display.sh)
# zz_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [SHARDS N] [SHARD_FILTERS FILTER...] [DRIVER_THREADS N] [OWN_DISPLAY]
#         [WARMS_DRIVER_CACHE FILTER...])
# One GoogleTest binary per module, registered with CTest under the module's
# name so that `ctest -R NAME` runs just that module. A binary whose tests take
# minutes is registered as N tests, NAME-1ofN to NAME-NofN, each running one
# GoogleTest shard, so that the suite runs them side by side and no single
# entry comes near the per-test time limit. SHARD_FILTERS gives each FILTER (a
# --gtest_filter value of positive patterns: a family of tests that share a
# costly first use, such as a shader harness a process builds once) an entry
# of its own, numbered before the shards, which run the rest. OWN_DISPLAY
# runs each entry on a private X display, for tests that open windows. DRIVER_THREADS marks a
# software-GPU test: the driver gets that many rasteriser threads, and each
# entry takes a slot of the `software_gpu` resource, which scripts/run-tests
# gives one per 5 GB of memory (an entry holds up to 4 GB), so that a run
# holds no more of them than its memory. They reserve one processor, about
# what one keeps busy: an entry that reserved several waited for that many to
# be free at once, and the one-processor entries beside it always took them
# first, so the GPU entries ran last, side by side, at the end of the run.
# Such entries share one driver shader cache,
# ZZ_TEST_DRIVER_CACHE_DIR (see CMakeLists.txt). WARMS_DRIVER_CACHE adds an entry NAME-driver-cache-N for
# each FILTER, running the binary's tests it names (a --gtest_filter value of
# positive patterns: a few that build shared shaders; the entries run side by
# side), and every such entry defined from there on waits for them, so that on
# a fresh build the shaders are compiled once, not once by each entry that
# starts beside it. The binary's own entries leave those tests out: each test
# runs once.
function(zz_test name)
  cmake_parse_arguments(ARG "OWN_DISPLAY" "SHARDS;DRIVER_THREADS" "SOURCES;DEPS;LABELS;SHARD_FILTERS;WARMS_DRIVER_CACHE"
                        ${ARGN})
  add_executable(${name}_test ${ARG_SOURCES})
  target_link_libraries(${name}_test PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(environment "ZZ_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
                  "ZZ_TEST_OUTPUT=${CMAKE_CURRENT_BINARY_DIR}/test-output")
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  set(gpu_environment "ZZ_TEST_DRIVER_CACHE=${ZZ_TEST_DRIVER_CACHE_DIR}"
                      "LP_NUM_THREADS=${ARG_DRIVER_THREADS}")
  set(warmers)
  foreach(filter IN LISTS ARG_WARMS_DRIVER_CACHE)
    list(LENGTH warmers index)
    math(EXPR index "${index} + 1")
    set(warmer ${name}-driver-cache-${index})
    add_test(NAME ${warmer} COMMAND ${name}_test --gtest_filter=${filter})
    set_tests_properties(${warmer} PROPERTIES
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} COST 2000 RESOURCE_GROUPS software_gpu:1
      ENVIRONMENT "${environment};${gpu_environment}")
    list(APPEND warmers ${warmer})
  endforeach()
  set(warmed)
  if(warmers)
    set_property(GLOBAL PROPERTY ZZ_DRIVER_CACHE_WARMERS "${warmers}")
    list(JOIN ARG_WARMS_DRIVER_CACHE ":" warmed)
  endif()
  # The shards leave out the warmers' tests and the families of their own.
  list(JOIN ARG_SHARD_FILTERS ":" grouped)
  string(JOIN ":" left_out ${warmed} ${grouped})
  list(LENGTH ARG_SHARD_FILTERS families)
  math(EXPR entries "${families} + ${ARG_SHARDS}")
  foreach(index RANGE 1 ${entries})
    set(test_name ${name}-${index}of${entries})
    set(shard_environment)
    if(index LESS_EQUAL families)
      math(EXPR family "${index} - 1")
      list(GET ARG_SHARD_FILTERS ${family} filter)
      set(entry_arguments "--gtest_filter=${filter}")
      if(warmed)
        set(entry_arguments "${entry_arguments}-${warmed}")
      endif()
    else()
      set(entry_arguments)
      if(left_out)
        set(entry_arguments "--gtest_filter=-${left_out}")
      endif()
      if(entries EQUAL 1)
        set(test_name ${name})
      elseif(ARG_SHARDS GREATER 1)
        math(EXPR shard "${index} - ${families} - 1")
        set(shard_environment "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${shard}")
      endif()
    endif()
    set(test_environment ${environment} ${shard_environment})
    if(ARG_OWN_DISPLAY)
      add_test(NAME ${test_name} COMMAND ${ZZ_OWN_DISPLAY} $<TARGET_FILE:${name}_test> ${entry_arguments})
    else()
      add_test(NAME ${test_name} COMMAND ${name}_test ${entry_arguments})
    endif()
    set_tests_properties(${test_name} PROPERTIES
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      ENVIRONMENT "${test_environment}")
    if(ARG_LABELS)
      set_tests_properties(${test_name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    if(ARG_DRIVER_THREADS)
      # The software-GPU entries are also the longest: started first, they are
      # not the tail of a run that has no timings from an earlier one (a fresh
      # clone).
      set_tests_properties(${test_name} PROPERTIES COST 1000 RESOURCE_GROUPS software_gpu:1)
      set_property(TEST ${test_name} APPEND PROPERTY ENVIRONMENT ${gpu_environment})
      get_property(warmers GLOBAL PROPERTY ZZ_DRIVER_CACHE_WARMERS)
      if(warmers)
        # Waits for them to end, passed or not.
        set_tests_properties(${test_name} PROPERTIES DEPENDS "${warmers}")
      endif()
    endif()
  endforeach()
endfunction()

# zz_benchmark(NAME SOURCES ... [DEPS ...])
function(zz_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
