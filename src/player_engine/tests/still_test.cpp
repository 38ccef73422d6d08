// Stills kept as picture files: a new file each time, never over another
// file or through a link, and only for JPEG bytes.
#include "player_engine/still.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_support/temp_dir.hpp"

namespace player_engine {
namespace {

namespace fs = std::filesystem;

// JPEG start and end markers around the beginning of a JFIF header, with no image data. Saving
// accepts these twelve bytes, so the tests need no real picture.
const std::vector<std::uint8_t> kJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0xFF, 0xD9};

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folder is not created here, so a test that needs it beforehand makes it. Its path is built
// from home, which must therefore stay declared first.
struct Stills : ::testing::Test {
  test_support::TempDir home;
  fs::path folder = home / "Pictures" / "Zarnell Zovuzo";
  // 2026-12-30 18:05:12 local time.
  std::chrono::system_clock::time_point taken = [] {
    // Months count from 0 and years from 1900, so 11 and 126 mean December 2026; -1 lets mktime
    // work out daylight saving. Local time keeps the expected file names the same in every time
    // zone.
    std::tm local{.tm_sec = 12, .tm_min = 5, .tm_hour = 18, .tm_mday = 30, .tm_mon = 11, .tm_year = 126, .tm_isdst = -1};
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
  }();
};

TEST_F(Stills, EachStillIsANewFileNamedByItsTimeInAFolderMadeForIt) {
  auto first = save_still(folder, kJpeg, taken);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(*first, folder / "still-2026-12-30-180512.jpg");
  EXPECT_EQ(contents(*first), std::string(kJpeg.begin(), kJpeg.end()));
  // The mask drops the set-id and sticky bits, leaving exactly 0600 to compare.
  EXPECT_EQ(fs::status(*first).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // The same time gives the same name, so the second still has to take the suffix -2.
  auto second = save_still(folder, kJpeg, taken);
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(*second, folder / "still-2026-12-30-180512-2.jpg");
  EXPECT_EQ(contents(*first), std::string(kJpeg.begin(), kJpeg.end())) << "the first still is kept";
}

TEST_F(Stills, ANameTakenByALinkIsPassedOverNotWrittenThrough) {
  fs::create_directories(folder);
  const fs::path elsewhere = home / "elsewhere.txt";
  std::ofstream(elsewhere) << "keep";
  // The link leads to an existing file, so opening the name for writing would replace "keep".
  fs::create_symlink(elsewhere, folder / "still-2026-12-30-180512.jpg");
  auto saved = save_still(folder, kJpeg, taken);
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(*saved, folder / "still-2026-12-30-180512-2.jpg");
  EXPECT_EQ(contents(elsewhere), "keep");
}

TEST_F(Stills, BytesThatAreNoPictureOrAFolderThatCannotBeMadeAreRefused) {
  // A plain file at the parent's path makes creating the folder below it impossible.
  std::ofstream(home / "Pictures") << "a file where the folder goes";
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    fs::path folder;
  };
  const Case cases[] = {
      {"nothing", {}, folder},
      {"a PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A}, folder},
      {"a folder under a file", kJpeg, folder},
  };
  for (const Case& c : cases) {
    auto saved = save_still(c.folder, c.bytes, taken);
    ASSERT_FALSE(saved) << c.what;
    EXPECT_EQ(saved.error().code, "still_failed") << c.what;
    EXPECT_TRUE(saved.error().message.starts_with("The still could not be saved: ")) << saved.error().message;
  }
  // One byte over the limit, with a valid JPEG start, so that size alone is the reason for
  // refusal.
  std::vector<std::uint8_t> too_large(kStillMaxBytes + 1, 0x00);
  std::copy(kJpeg.begin(), kJpeg.end(), too_large.begin());
  auto saved = save_still(home / "big", too_large, taken);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, "The still could not be saved: it is too large");
  EXPECT_FALSE(fs::exists(home / "big")) << "nothing is made for a still refused";
}

}  // namespace
}  // namespace player_engine
