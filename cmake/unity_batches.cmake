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
# hold by batches of ZZ_UNITY_BATCH of them, in their order. Generated sources
# and sources with options of their own compile alone, as in CMake's unity build;
# what a source's compile waits for (OBJECT_DEPENDS, the words of a shader)
# its batch waits for.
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

# `path` is absolute: a relative one would be looked up from this file's folder.
function(_zz_batchable out path dir)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
    return()
  endif()
  foreach(property GENERATED COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                   SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(value ${path} DIRECTORY ${dir} ${property})
    if(value)
      return()
    endif()
  endforeach()
  set(${out} TRUE PARENT_SCOPE)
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
  set(batch)
  set(batch_waits)
  foreach(source IN LISTS sources)
    set(batchable FALSE)
    if(NOT source MATCHES "\\$<")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      _zz_batchable(batchable ${path} ${dir})
    endif()
    if(NOT batchable)
      list(APPEND kept ${source})
      continue()
    endif()
    list(APPEND batch ${path})
    get_source_file_property(waits ${path} DIRECTORY ${dir} OBJECT_DEPENDS)
    if(waits)
      list(APPEND batch_waits ${waits})
    endif()
    list(LENGTH batch size)
    if(size EQUAL ZZ_UNITY_BATCH)
      _zz_write_batch(batches ${dir} ${batch_dir} "${batch}" "${batch_waits}")
      set(batch)
      set(batch_waits)
    endif()
  endforeach()
  if(batch)
    _zz_write_batch(batches ${dir} ${batch_dir} "${batch}" "${batch_waits}")
  endif()
  if(batches)
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
  endif()
endfunction()

# Appends to the caller's `list` a batch file that includes `paths` and whose
# compile waits for `waits`; the file is written only when its text changes, so
# a new configuration rebuilds nothing.
function(_zz_write_batch list dir batch_dir paths waits)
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
  list(APPEND written ${file})
  set(${list} ${written} PARENT_SCOPE)
endfunction()
