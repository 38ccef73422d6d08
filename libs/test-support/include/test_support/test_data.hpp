#pragma once
// A module's committed test data: the folder ZZ_TEST_DATA names (ctest sets
// it to the module's tests/data), else tests/data under the working folder, as
// when a test program is run by hand from its module's folder. The path is
// absolute, so that it holds for a child process or after a change of working
// folder. When that is no folder the calling test fails naming the variable,
// and still gets the path back, so that its reads fail on the missing folder
// instead of the program crashing on a variable that is not there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace test_support {

inline std::filesystem::path test_data() {
  const char* named = std::getenv("ZZ_TEST_DATA");
  if (named != nullptr && *named != '\0') {
    const std::filesystem::path folder = std::filesystem::absolute(named);
    if (!std::filesystem::is_directory(folder))
      ADD_FAILURE() << "ZZ_TEST_DATA names " << folder << ", which is not a folder: set it to the module's tests/data";
    return folder;
  }
  const std::filesystem::path beside = std::filesystem::absolute("tests/data");
  if (!std::filesystem::is_directory(beside))
    ADD_FAILURE() << "ZZ_TEST_DATA is not set and there is no folder " << beside
                  << ": set it to the module's tests/data or run from the module's folder";
  return beside;
}

}  // namespace test_support
