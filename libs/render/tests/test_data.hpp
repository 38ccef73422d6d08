#pragma once
// The module's committed test data: the folder ZZ_TEST_DATA names (ctest
// sets it), else tests/data under the working folder, as when the tests run
// by hand from the module's folder. With neither, the calling test fails
// naming the variable, and its reads fail on the missing folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace render_test {

inline std::filesystem::path test_data() {
  const char* named = std::getenv("ZZ_TEST_DATA");
  if (named != nullptr && *named != '\0') return named;
  const std::filesystem::path beside = "tests/data";
  if (!std::filesystem::is_directory(beside))
    ADD_FAILURE() << "ZZ_TEST_DATA is not set and there is no tests/data here: set it to the module's tests/data "
                     "or run from the module's folder";
  return beside;
}

}  // namespace render_test
