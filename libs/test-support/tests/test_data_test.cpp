// Finding a module's test data: the folder the variable names, else tests/data
// in the working folder, and otherwise a failure of the asking test that names
// the variable (never a crash).
#include "test_support/test_data.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "test_support/scoped_env.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the test in another working folder, and goes back when it ends.
class ScopedCwd {
 public:
  explicit ScopedCwd(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
  ~ScopedCwd() { fs::current_path(old_); }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  fs::path old_;
};

TEST(TestData, IsTheNamedFolderElseTestsDataHereElseAFailureNamingTheVariable) {
  test_support::TempDir root;
  fs::create_directories(root / "named");
  fs::create_directories(root / "with" / "tests" / "data");
  fs::create_directories(root / "without");
  std::ofstream(root / "plain-file") << "not a folder";
  // As the working folder reads back: a temporary folder's path may run through a link.
  const fs::path with_data = fs::canonical(root / "with");
  const fs::path without_data = fs::canonical(root / "without");

  struct Case {
    const char* what;
    std::optional<std::string> variable;
    fs::path working_folder;
    fs::path want;
    bool fails;
  } cases[] = {
      {"set to a folder", (root / "named").string(), without_data, root / "named", false},
      {"set to a folder, tests/data here too", (root / "named").string(), with_data, root / "named", false},
      {"set to a missing folder", (root / "gone").string(), with_data, root / "gone", true},
      {"set to a file", (root / "plain-file").string(), with_data, root / "plain-file", true},
      {"set to a folder relative to here", "tests/data", with_data, with_data / "tests" / "data", false},
      {"unset, tests/data here", std::nullopt, with_data, with_data / "tests" / "data", false},
      {"empty, tests/data here", "", with_data, with_data / "tests" / "data", false},
      {"unset, no tests/data here", std::nullopt, without_data, without_data / "tests" / "data", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ScopedEnv variable("ZZ_TEST_DATA", c.variable);
    ScopedCwd cwd(c.working_folder);
    ::testing::TestPartResultArray failures;
    fs::path got;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      got = test_support::test_data();
    }
    EXPECT_EQ(got, c.want);
    ASSERT_EQ(failures.size(), c.fails ? 1 : 0);
    if (c.fails) {
      EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
      EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("ZZ_TEST_DATA"), std::string::npos)
          << failures.GetTestPartResult(0).message();
    }
  }
}

}  // namespace
