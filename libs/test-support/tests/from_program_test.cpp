// The paths the build hands a test relative to its program's folder come back
// absolute, naming the same files from whatever folder the test runs in.
#include "test_support/from_program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FromProgram, NamesTheBuiltProgramAndTheSourceFileFromAnyWorkingFolder) {
  const fs::path program = fs::read_symlink("/proc/self/exe");
  const fs::path old_folder = fs::current_path();
  test_support::TempDir elsewhere;
  for (const fs::path& working_folder : {old_folder, elsewhere.path(), fs::path("/")}) {
    SCOPED_TRACE(working_folder.string());
    fs::current_path(working_folder);
    const fs::path built = test_support::from_program(ZZ_THIS_PROGRAM);
    const fs::path source = test_support::from_program(ZZ_THIS_SOURCE);
    fs::current_path(old_folder);

    EXPECT_EQ(built, program);
    EXPECT_TRUE(source.is_absolute()) << source;
    EXPECT_EQ(std::count(source.begin(), source.end(), fs::path("..")), 0) << source;
    EXPECT_NE(read_all(source).find("NamesTheBuiltProgramAndTheSourceFileFromAnyWorkingFolder"), std::string::npos)
        << source << " is not this test's source";
  }
}

}  // namespace
