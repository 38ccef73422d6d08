# libFuzzer targets of parsers of outside bytes. They build with clang and
# libc++ (std::expected from libstdc++ 12 does not build with clang), so they
# compile the sources they need themselves instead of linking our libraries.
# Sources that several targets share build once, into libraries made by
# zz_fuzz_library: the zz_fuzz_* ones below for those of several folders.
# Each fuzz/ folder builds on its own, and cmake/fuzz-targets builds every one
# in one project (scripts/fuzz-check).
include_guard(GLOBAL)

# -O1 to fuzz; the corpus check builds with -O0, which replays the same inputs
# and compiles in a third of the time.
set(ZZ_FUZZ_OPTIMIZE -O1 CACHE STRING "Optimisation flag of the fuzz targets")

# Debian's libFuzzer runtime is built against libstdc++, so it is linked by
# hand, followed by libstdc++, beside the targets' own libc++.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} --print-runtime-dir OUTPUT_VARIABLE zz_fuzz_runtime_dir
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(zz_fuzzer_runtime ${zz_fuzz_runtime_dir}/libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a)
# By full path: the clang driver would turn -lstdc++ into libc++.
find_library(zz_libstdcxx NAMES libstdc++.so.6 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(zz_fuzz_picture_libs REQUIRED IMPORTED_TARGET GLOBAL libpng libturbojpeg libwebp)

set(zz_libs_root ${CMAKE_CURRENT_LIST_DIR}/../libs)

function(_zz_fuzz_flags target)
  target_compile_definitions(${target} PRIVATE FMT_HEADER_ONLY)
  target_compile_options(${target} PRIVATE -stdlib=libc++ -g ${ZZ_FUZZ_OPTIMIZE}
                                           -fsanitize=fuzzer-no-link,address,undefined)
endfunction()

# zz_fuzz_library(NAME SOURCES ... [INCLUDES ...] [LINK ...])
# Sources that several fuzz targets compile, built once with their flags (and
# only when a target links them); a target takes the objects it uses.
function(zz_fuzz_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDES;LINK" ${ARGN})
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  _zz_fuzz_flags(${name})
endfunction()

# zz_fuzzer(NAME SOURCES ... [INCLUDES ...] [LINK ...] CORPUS <folder> [OPTIONS ...])
# One target. CORPUS is its committed corpus, which scripts/fuzz-check replays
# through it, with the libFuzzer OPTIONS the target runs with.
function(zz_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;INCLUDES;LINK;OPTIONS" ${ARGN})
  if(ARG_CORPUS)
    cmake_path(ABSOLUTE_PATH ARG_CORPUS BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
  endif()
  if(NOT IS_DIRECTORY "${ARG_CORPUS}")
    message(FATAL_ERROR "zz_fuzzer(${name}): CORPUS names no folder (\"${ARG_CORPUS}\")")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  _zz_fuzz_flags(${name})
  target_link_options(${name} PRIVATE -stdlib=libc++ -fsanitize=address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LINK} ${zz_fuzzer_runtime} ${zz_libstdcxx})
  list(JOIN ARG_OPTIONS " " options)
  set_property(GLOBAL APPEND PROPERTY zz_fuzz_targets "${name}\t$<TARGET_FILE:${name}>\t${ARG_CORPUS}\t${options}")
endfunction()

# build/.../fuzz-targets.txt: a line for each target, its name, program,
# corpus and options apart by tabs, for scripts/fuzz-check.
function(_zz_fuzz_write_targets)
  get_property(lines GLOBAL PROPERTY zz_fuzz_targets)
  list(JOIN lines "\n" text)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets.txt CONTENT "${text}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _zz_fuzz_write_targets)

# libs/base as the targets use it; its text helpers take Unicode from ICU.
set(zz_base_src ${zz_libs_root}/base/src)
zz_fuzz_library(zz_fuzz_base
  SOURCES ${zz_base_src}/panic.cpp ${zz_base_src}/hex.cpp ${zz_base_src}/owned_fd.cpp ${zz_base_src}/log.cpp
          ${zz_base_src}/text.cpp ${zz_base_src}/base64.cpp ${zz_base_src}/files.cpp ${zz_base_src}/time.cpp
          ${zz_base_src}/float_text.cpp ${zz_base_src}/read_capped.cpp ${zz_base_src}/open_file.cpp
          ${zz_base_src}/confine.cpp
  INCLUDES ${zz_libs_root}/base/include
  LINK icuuc)

set(zz_json_src ${zz_libs_root}/json/src)
zz_fuzz_library(zz_fuzz_json
  SOURCES ${zz_json_src}/value.cpp ${zz_json_src}/string.cpp ${zz_json_src}/error.cpp ${zz_json_src}/text_source.cpp
          ${zz_json_src}/value_source.cpp ${zz_json_src}/write.cpp ${zz_json_src}/tree_allocator.cpp
          ${zz_json_src}/value_stack.cpp ${zz_json_src}/read_record_table.cpp
          ${zz_json_src}/read_items.cpp
  INCLUDES ${zz_libs_root}/json/include
  LINK zz_fuzz_base)

# The picture decoder (PNG, JPEG, WebP) with its side cap.
set(zz_picture_src ${zz_libs_root}/picture-decode/src)
zz_fuzz_library(zz_fuzz_picture_decode
  SOURCES ${zz_picture_src}/png.cpp ${zz_picture_src}/side_cap.cpp ${zz_picture_src}/picture.cpp
  INCLUDES ${zz_libs_root}/picture-decode/include
  LINK PkgConfig::zz_fuzz_picture_libs)

# The player's picture sources with the stage image they decode into.
set(zz_player_pictures_root ${CMAKE_CURRENT_LIST_DIR}/../src/player/pictures)
zz_fuzz_library(zz_fuzz_player_pictures
  SOURCES ${zz_player_pictures_root}/src/decode.cpp ${zz_libs_root}/stage-overlay/src/draw/image.cpp
  INCLUDES ${zz_player_pictures_root}/include ${zz_libs_root}/stage-overlay/include
  LINK zz_fuzz_picture_decode)
