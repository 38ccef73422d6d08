#pragma once
// The files a test needs from its build or its source tree (the programs it
// starts, its fixtures) reach it as paths relative to its own program's
// folder (zz_test_paths in cmake/zz.cmake), made absolute here. The build
// folder's layout is the same in every clone, so the compiles that name them
// are too and hit the compiler cache in a fresh clone; the test also runs
// when started by hand, from any working folder.
#include <filesystem>
#include <string>

namespace test_support {

// `relative` from the folder of the running program, absolute and without
// `..` steps.
inline std::string from_program(const char* relative) {
  static const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  return (folder / relative).lexically_normal().string();
}

}  // namespace test_support
