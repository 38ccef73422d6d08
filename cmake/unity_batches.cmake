# Unity batches that include their sources by relative paths.
#
# CMake's own unity build includes every source by its absolute path, so the
# text of a batch differs between two clones in different folders, and the
# compiler cache misses every batch of a clone it has not seen before (CI
# builds a fresh clone each time). These batches include each source relative
# to the batch's own folder, which is the same in every clone; with
# CCACHE_BASEDIR (scripts/build) the whole compile is then the same.

# zz_unity_batches()
# Replaces, in every target of the project, the C++ sources that a batch may
# hold by batches of ZZ_UNITY_BATCH of them, in their order. Sources with
# compile options of their own (the optimised pixel loops, schedules and
# fixtures) batch only with sources of the same options, and their batch
# compiles with those options: alone, each of them parsed its target's headers
# again. Generated sources and sources with any other property of their own
# compile alone, as in CMake's unity build; what a source's compile waits for
# (OBJECT_DEPENDS, the words of a shader) its batch waits for.
function(zz_unity_batches)
  _zz_all_targets(targets ${CMAKE_SOURCE_DIR})
  foreach(target IN LISTS targets)
    _zz_batch_target(${target})
  endforeach()
endfunction()

function(_zz_all_targets out dir)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    _zz_all_targets(below ${folder})
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Sets `out` to the group of sources `path` may share a batch with: "plain"
# for one without properties of its own, "options-<hash>" for one whose only
# property is its compile options (the hash of those), empty for one that
# compiles alone. `path` is absolute: a relative one would be looked up from
# this file's folder.
function(_zz_batch_group out path dir)
  set(${out} "" PARENT_SCOPE)
  if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
    return()
  endif()
  foreach(property GENERATED COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(value ${path} DIRECTORY ${dir} ${property})
    if(value)
      return()
    endif()
  endforeach()
  get_source_file_property(options ${path} DIRECTORY ${dir} COMPILE_OPTIONS)
  if(options)
    string(MD5 hash "${options}")
    set(${out} options-${hash} PARENT_SCOPE)
  else()
    set(${out} plain PARENT_SCOPE)
  endif()
endfunction()

function(_zz_batch_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  get_target_property(sources ${target} SOURCES)
  set(batch_dir ${binary_dir}/unity/${target})
  set(kept)
  set(batches)
  set(groups)
  # Each group's batch being filled: batch_<group> its sources, waits_<group>
  # what they wait for, options_<group> their compile options.
  foreach(source IN LISTS sources)
    set(group "")
    if(NOT source MATCHES "\\$<")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      _zz_batch_group(group ${path} ${dir})
    endif()
    if(NOT group)
      list(APPEND kept ${source})
      continue()
    endif()
    if(NOT group IN_LIST groups)
      list(APPEND groups ${group})
      set(batch_${group})
      set(waits_${group})
      get_source_file_property(options_${group} ${path} DIRECTORY ${dir} COMPILE_OPTIONS)
    endif()
    list(APPEND batch_${group} ${path})
    get_source_file_property(waits ${path} DIRECTORY ${dir} OBJECT_DEPENDS)
    if(waits)
      list(APPEND waits_${group} ${waits})
    endif()
    list(LENGTH batch_${group} size)
    if(size EQUAL ZZ_UNITY_BATCH)
      _zz_write_batch(batches ${dir} ${batch_dir} "${batch_${group}}" "${waits_${group}}" "${options_${group}}")
      set(batch_${group})
      set(waits_${group})
    endif()
  endforeach()
  foreach(group IN LISTS groups)
    if(batch_${group})
      _zz_write_batch(batches ${dir} ${batch_dir} "${batch_${group}}" "${waits_${group}}" "${options_${group}}")
    endif()
  endforeach()
  if(batches)
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
  endif()
endfunction()

# Appends to the caller's `list` a batch file that includes `paths`, whose
# compile waits for `waits` and has the compile `options`; the file is written
# only when its text changes, so a new configuration rebuilds nothing.
function(_zz_write_batch list dir batch_dir paths waits options)
  set(written ${${list}})
  list(LENGTH written index)
  set(text "// One compile of several sources (cmake/unity_batches.cmake).\n")
  foreach(path IN LISTS paths)
    file(RELATIVE_PATH relative ${batch_dir} ${path})
    string(APPEND text "#include \"${relative}\"\n")
  endforeach()
  set(file ${batch_dir}/batch_${index}.cpp)
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
  if(waits)
    set_source_files_properties(${file} DIRECTORY ${dir} PROPERTIES OBJECT_DEPENDS "${waits}")
  endif()
  if(options)
    set_source_files_properties(${file} DIRECTORY ${dir} PROPERTIES COMPILE_OPTIONS "${options}")
  endif()
  list(APPEND written ${file})
  set(${list} ${written} PARENT_SCOPE)
endfunction()
