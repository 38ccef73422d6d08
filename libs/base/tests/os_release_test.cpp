// Reading one value of the os-release file, and the fallback to the second file.
#include <gtest/gtest.h>

#include <fstream>

#include "base/os_release.hpp"
#include "test_support/temp_dir.hpp"

namespace base {
namespace {

TEST(OsRelease, ValuesAreUnquotedAndTheFirstReadableFileCounts) {
  struct Case {
    const char* text;
    std::optional<std::string> version;
  };
  // The escaped row holds "a \"b\" \\c" in the file and must read as a "b" \c. A commented line
  // and the longer key VERSION_IDX do not match, and a value of empty quotes gives an empty
  // string, not nullopt. The carriage return of a CRLF line is not part of the value.
  for (const Case& c : {Case{"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "12"},
                        Case{"VERSION_ID=24.04\r\nID=ubuntu", "24.04"},
                        Case{"VERSION_ID='3.19'\n", "3.19"},
                        Case{"VERSION_ID=\"a \\\"b\\\" \\\\c\"\n", "a \"b\" \\c"},
                        Case{"# VERSION_ID=9\nVERSION_IDX=1\nID=arch\n", std::nullopt},
                        Case{"VERSION_ID=\"\"\n", ""}}) {
    test_support::TempDir dir;
    std::ofstream(dir / "os-release") << c.text;
    // The fallback path is never created here, so the answer can only come from the first file.
    EXPECT_EQ(os_release_value("VERSION_ID", {dir / "os-release", dir / "fallback"}), c.version) << c.text;
  }
}

TEST(OsRelease, TheSecondFileStandsInOnlyWhenTheFirstIsMissing) {
  test_support::TempDir dir;
  std::ofstream(dir / "fallback") << "VERSION_ID=2\n";
  EXPECT_EQ(os_release_value("VERSION_ID", {dir / "missing", dir / "fallback"}), "2");
  // This file is readable but lacks the key, so the result is nullopt even though the fallback
  // holds 2.
  std::ofstream(dir / "first") << "ID=x\n";
  EXPECT_EQ(os_release_value("VERSION_ID", {dir / "first", dir / "fallback"}), std::nullopt);
  EXPECT_EQ(os_release_value("VERSION_ID", {dir / "missing"}), std::nullopt);
}

}  // namespace
}  // namespace base
