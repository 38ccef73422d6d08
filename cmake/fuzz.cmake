# libFuzzer targets of parsers of outside bytes. They build with clang and
# libc++ (std::expected from libstdc++ 12 does not build with clang), so each
# target compiles the sources it needs itself instead of linking our libraries.

# Debian's libFuzzer runtime is built against libstdc++, so it is linked by
# hand, followed by libstdc++, beside the targets' own libc++.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} --print-runtime-dir OUTPUT_VARIABLE zz_fuzz_runtime_dir
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(zz_fuzzer_runtime ${zz_fuzz_runtime_dir}/libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a)
# By full path: the clang driver would turn -lstdc++ into libc++.
find_library(zz_libstdcxx NAMES libstdc++.so.6 REQUIRED)

set(zz_libs_root ${CMAKE_CURRENT_LIST_DIR}/../libs)
# The JSON engine's sources with what they need of libs/base.
set(zz_fuzz_json_sources
  ${zz_libs_root}/json/src/value.cpp ${zz_libs_root}/json/src/string.cpp ${zz_libs_root}/json/src/error.cpp
  ${zz_libs_root}/json/src/text_source.cpp
  ${zz_libs_root}/json/src/value_source.cpp ${zz_libs_root}/json/src/write.cpp ${zz_libs_root}/json/src/tree_allocator.cpp
  ${zz_libs_root}/base/src/panic.cpp)
set(zz_fuzz_json_includes ${zz_libs_root}/json/include ${zz_libs_root}/base/include)

# zz_fuzzer(NAME SOURCES ... [INCLUDES ...])
function(zz_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  target_compile_definitions(${name} PRIVATE FMT_HEADER_ONLY)
  target_compile_options(${name} PRIVATE -stdlib=libc++ -g -O1 -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(${name} PRIVATE -stdlib=libc++ -fsanitize=address,undefined)
  target_link_libraries(${name} PRIVATE ${zz_fuzzer_runtime} ${zz_libstdcxx})
endfunction()
