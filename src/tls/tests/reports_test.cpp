// The compatibility report: its body, the words it shares with the
// diagnostic, and the file of versions already reported as working.
#include "tls/reports.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/files.hpp"
#include "json/write.hpp"
#include "test_support/temp_dir.hpp"

namespace tls {
namespace {
namespace fs = std::filesystem;

TEST(OsVersionWord, KeepsSixtyFourCharactersAndNamesABlankUnknown) {
  EXPECT_EQ(os_version_word("12"), "12");
  EXPECT_EQ(os_version_word(std::string(70, '7')), std::string(64, '7'));
  EXPECT_EQ(os_version_word(std::string(63, 'a') + "\xC3\xA9zz"), std::string(63, 'a') + "\xC3\xA9")
      << "a character is not cut in half";
  EXPECT_EQ(os_version_word(""), "unknown");
  EXPECT_EQ(os_version_word(" \t \n"), "unknown");
}

TEST(CompatBody, NamesThisSystemAndKeepsTheOrder) {
  EXPECT_EQ(json::to_text(compat_body("12", "1.41.2", Kind::MissingField, {"a", "b"})),
            R"({"os":"linux","osVersion":"12","appVersion":"0.1.0","tlsVersion":"1.41.2",)"
            R"("outcome":"missing_field","fingerprint":["a","b"]})");
  EXPECT_EQ(json::to_text(compat_body("", "", Kind::NotInstalled, {})),
            R"({"os":"linux","osVersion":"unknown","appVersion":"0.1.0","tlsVersion":"",)"
            R"("outcome":"not_installed","fingerprint":[]})");
}

struct OkCase {
  const char* what;
  std::optional<std::string> file;  // none: no file
  bool sent;
  std::string after;
};

class NoteOkVersion : public ::testing::TestWithParam<OkCase> {};

TEST_P(NoteOkVersion, AddsANewVersionOnceAndKeepsTheRest) {
  const OkCase& c = GetParam();
  const test_support::TempDir dir;
  const fs::path file = dir.path() / "data/tls-ok-versions.txt";
  if (c.file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << *c.file;
  }
  EXPECT_EQ(note_ok_version(file, "1.41.2"), c.sent) << c.what;
  EXPECT_EQ(base::read_file(file).value_or("<none>"), c.after) << c.what;
  EXPECT_FALSE(note_ok_version(file, "1.41.2")) << c.what << ": a second time sends nothing";
  EXPECT_EQ(base::read_file(file).value_or("<none>"), c.after) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Files, NoteOkVersion,
    ::testing::Values(OkCase{"no file yet", std::nullopt, true, "1.41.2\n"},
                      OkCase{"known with CR LF", "1.41.2\r\n", false, "1.41.2\r\n"},
                      OkCase{"known as the last line without a line feed", "1.40\n1.41.2", false, "1.40\n1.41.2"},
                      OkCase{"an older version", "1.41\n", true, "1.41\n1.41.2\n"},
                      OkCase{"a prefix is no match", "1.41.2.1\n", true, "1.41.2.1\n1.41.2\n"},
                      OkCase{"a last line without a line feed", "1.41", true, "1.41\n1.41.2\n"},
                      OkCase{"bytes that are no text are kept", "\xFF\xFE\n", true, "\xFF\xFE\n1.41.2\n"},
                      OkCase{"a lone carriage return is part of the line", "1.41.2\r", true, "1.41.2\r\n1.41.2\n"}));

TEST(NoteOkVersionWrite, AFileThatCannotBeWrittenStillSends) {
  const test_support::TempDir dir;
  const fs::path in_the_way = dir.path() / "tls-ok-versions.txt";
  fs::create_directories(in_the_way / "x");  // a folder where the file belongs
  EXPECT_TRUE(note_ok_version(in_the_way, "1.41.2"));
  EXPECT_TRUE(fs::is_directory(in_the_way));
}

}  // namespace
}  // namespace tls
