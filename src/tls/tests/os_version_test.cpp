// The operating system's version from os-release fixtures.
#include <gtest/gtest.h>

#include <fstream>

#include "test_support/temp_dir.hpp"
#include "tls/os_version.hpp"

namespace tls {
namespace {

TEST(OsVersion, IsTheUnquotedVersionIdOrEmpty) {
  struct Case {
    const char* text;
    const char* version;
  };
  for (const Case& c : {Case{"NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n", "12"},
                        Case{"ID=fedora\nVERSION_ID=41\n", "41"}, Case{"ID=arch\nBUILD_ID=rolling\n", ""}}) {
    test_support::TempDir dir;
    std::ofstream(dir / "os-release") << c.text;
    EXPECT_EQ(os_version({dir / "os-release"}), c.version) << c.text;
  }
  EXPECT_EQ(os_version({"/nonexistent/os-release"}), "");
}

}  // namespace
}  // namespace tls
