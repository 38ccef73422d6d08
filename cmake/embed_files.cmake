# Files compiled into a library as byte arrays: a generated C++ source holds a
# table of (name, bytes) entries in name order, returned by one function.
#
# zz_embed_files(<out.cpp>
#   HEADER <include/path.hpp>   declares TYPE (fields: name text, then bytes span) and FUNCTION
#   NAMESPACE <c++::namespace>  namespace of FUNCTION
#   FUNCTION <name>             std::span<const TYPE> FUNCTION()
#   TYPE <name>                 the entry type, inside NAMESPACE
#   ROOT <folder>               every file under it, named by its path relative to ROOT
#   | FILES <file>...           these files, named by their file names
#   [ALSO <name>=<file>...]     more files under names of their own (a package's file among ROOT's)
#   [GENERATED <name>=<file>...]) the same for files the build writes (outputs of its own commands)
#
# The table is rebuilt when a file changes. Run in script mode (-P) by the
# command the function adds, with the same settings as -D definitions.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: write OUT from ROOT or FILES.
  set(named_files "")
  if(ROOT)
    file(GLOB_RECURSE relative RELATIVE "${ROOT}" "${ROOT}/*")
    foreach(name IN LISTS relative)
      list(APPEND named_files "${name}|${ROOT}/${name}")
    endforeach()
  else()
    string(REPLACE "," ";" file_list "${FILES}")
    foreach(path IN LISTS file_list)
      get_filename_component(name "${path}" NAME)
      list(APPEND named_files "${name}|${path}")
    endforeach()
  endif()
  string(REPLACE "," ";" also_list "${ALSO}")
  foreach(pair IN LISTS also_list)
    string(REPLACE "=" "|" entry "${pair}")
    list(APPEND named_files "${entry}")
  endforeach()
  list(SORT named_files)
  set(arrays "")
  set(entries "")
  set(index 0)
  foreach(entry IN LISTS named_files)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} name)
    math(EXPR after "${bar} + 1")
    string(SUBSTRING "${entry}" ${after} -1 path)
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    if(hex_length EQUAL 0)
      set(bytes "0")
      set(size 0)
    else()
      string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
      math(EXPR size "${hex_length} / 2")
    endif()
    string(APPEND arrays "const unsigned char kFile${index}[] = {${bytes}};\n")
    string(APPEND entries "    {\"${name}\", {kFile${index}, ${size}}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  file(WRITE "${OUT}.tmp"
"// Generated at build time by cmake/embed_files.cmake; do not edit.
#include \"${HEADER}\"

namespace ${NAMESPACE} {
namespace {
${arrays}const ${TYPE} kFiles[] = {
${entries}    {\"\", {}},
};
}  // namespace

std::span<const ${TYPE}> ${FUNCTION}() { return {kFiles, ${index}}; }

}  // namespace ${NAMESPACE}
")
  file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}.tmp")
  return()
endif()

set(ZZ_EMBED_FILES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(zz_embed_files out)
  cmake_parse_arguments(ARG "" "HEADER;NAMESPACE;FUNCTION;TYPE;ROOT" "FILES;ALSO;GENERATED" ${ARGN})
  if(NOT ARG_HEADER OR NOT ARG_NAMESPACE OR NOT ARG_FUNCTION OR NOT ARG_TYPE
     OR (NOT ARG_ROOT AND NOT ARG_FILES AND NOT ARG_GENERATED))
    message(FATAL_ERROR "zz_embed_files(${out}): HEADER, NAMESPACE, FUNCTION, TYPE and ROOT, FILES or GENERATED are required")
  endif()
  set(inputs "")
  set(source "")
  if(ARG_ROOT)
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${ARG_ROOT}/*)
    set(source -DROOT=${ARG_ROOT})
  elseif(ARG_FILES)
    foreach(path IN LISTS ARG_FILES)
      if(NOT EXISTS ${path})
        message(FATAL_ERROR "zz_embed_files: ${path} is missing")
      endif()
    endforeach()
    set(inputs ${ARG_FILES})
    # Commas, not semicolons: one -D argument for the whole list.
    string(REPLACE ";" "," joined "${ARG_FILES}")
    set(source -DFILES=${joined})
  endif()
  # A generated file (GENERATED) does not exist yet when the build is configured.
  foreach(pair IN LISTS ARG_ALSO ARG_GENERATED)
    string(FIND "${pair}" "=" at)
    math(EXPR after "${at} + 1")
    string(SUBSTRING "${pair}" ${after} -1 path)
    if(at LESS 1 OR (pair IN_LIST ARG_ALSO AND NOT EXISTS "${path}"))
      message(FATAL_ERROR "zz_embed_files: ${pair} is not <name>=<an existing or generated file>")
    endif()
    list(APPEND inputs ${path})
  endforeach()
  list(APPEND ARG_ALSO ${ARG_GENERATED})
  string(REPLACE ";" "," also "${ARG_ALSO}")
  get_filename_component(name ${out} NAME)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} ${source} -DALSO=${also} -DOUT=${out} -DHEADER=${ARG_HEADER} -DNAMESPACE=${ARG_NAMESPACE}
            -DFUNCTION=${ARG_FUNCTION} -DTYPE=${ARG_TYPE} -P ${ZZ_EMBED_FILES_SCRIPT}
    DEPENDS ${inputs} ${ZZ_EMBED_FILES_SCRIPT}
    COMMENT "Embedding ${name}"
    VERBATIM)
endfunction()
