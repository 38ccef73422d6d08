/*
 * Checks open_in against real files in a temporary folder: which mixes of marker and ring file
 * attach, what header attaching leaves behind, and which owners, permissions and links are
 * refused. Each parameterised test builds its folder from one case row and then opens it. Folders
 * are first set to owner-only permissions, so that a case is decided by the one thing its row
 * changes.
 */
#include "vmic/attach.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ring_file.hpp"
#include "test_support/temp_dir.hpp"

namespace vmic {
namespace {
namespace fs = std::filesystem;
using test::file_bytes;
using test::make_file;
using test::u32_at;

struct AttachCase {
  const char* name;
  bool marker;
  std::optional<std::uintmax_t> ring_size;  // no ring file when absent
  bool attaches;
  // None here means that no ring file may exist after the call either.
  std::optional<std::uintmax_t> size_after;
};

class Attach : public testing::TestWithParam<AttachCase> {};

TEST_P(Attach, FollowsTheMarkerAndKeepsOrExtendsTheFile) {
  const auto& c = GetParam();
  test_support::TempDir dir;
  fs::permissions(dir.path(), fs::perms::owner_all);
  if (c.marker) make_file(dir / "driver", 0);
  if (c.ring_size) make_file(dir / "vmic.ring", *c.ring_size);
  EXPECT_EQ(open_in(dir.path()).has_value(), c.attaches);
  if (c.size_after)
    EXPECT_EQ(fs::file_size(dir / "vmic.ring"), *c.size_after);
  else
    EXPECT_FALSE(fs::exists(dir / "vmic.ring"));
}

// The 100-byte file must grow to kMappedBytes, the one of 1 << 20 bytes must not be cut down to
// it, and a missing ring must not be created.
INSTANTIATE_TEST_SUITE_P(Cases, Attach,
                         testing::Values(AttachCase{"NoMarker", false, kMappedBytes, false, kMappedBytes},
                                         AttachCase{"NoRingIsNeverMade", true, std::nullopt, false, std::nullopt},
                                         AttachCase{"ShortFileExtended", true, 100, true, kMappedBytes},
                                         AttachCase{"LongFileKept", true, 1 << 20, true, 1 << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AttachHeader, WritesTheFormatAndLeavesTheReservedWords) {
  test_support::TempDir dir;
  fs::permissions(dir.path(), fs::perms::owner_all);
  make_file(dir / "driver", 0);
  // The 0xAB filling tells the words that attaching writes from those it leaves: offsets 20 and 28
  // must still read 0xABABABAB afterwards.
  make_file(dir / "vmic.ring", kMappedBytes, 0xAB);
  const auto ring = open_in(dir.path());
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->channels(), 2u);
  EXPECT_EQ(ring->bits(), 32u);
  EXPECT_EQ(ring->position(), 0u);
  const auto bytes = file_bytes(dir / "vmic.ring");
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "BXAM");
  EXPECT_EQ(u32_at(bytes, 4), 262'144u);
  EXPECT_EQ(u32_at(bytes, 8), 48'000u);
  EXPECT_EQ(u32_at(bytes, 12), 2u);
  EXPECT_EQ(u32_at(bytes, 16), 32u);
  EXPECT_EQ(u32_at(bytes, 20), 0xABABABABu);
  EXPECT_EQ(u32_at(bytes, 24), 0u);
  EXPECT_EQ(u32_at(bytes, 28), 0xABABABABu);
}

// A shared place would let another user listen in or swap the file.
struct RefusalCase {
  const char* name;
  void (*spoil)(const fs::path& folder);  // spoils a good set-up; gives the folder to open
  bool needs_root;
};

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, RefusesSilently) {
  const auto& c = GetParam();
  if (c.needs_root && ::geteuid() != 0) GTEST_SKIP() << "giving a folder away needs root";
  test_support::TempDir dir;
  const fs::path real = dir / "real";
  fs::create_directory(real);
  fs::permissions(real, fs::perms::owner_all);
  make_file(real / "driver", 0);
  make_file(real / "vmic.ring", kMappedBytes);
  // Shows that the set-up is good before it is spoilt, so the refusal below can only come from the
  // change. The ring opened here is a temporary and is gone before spoil runs.
  ASSERT_TRUE(open_in(real)) << "the unspoilt set-up attaches";
  // An ASSERT that fails inside spoil returns from spoil only; the test is marked failed but runs
  // on.
  c.spoil(dir.path());
  // Only the linked-folder case makes "link"; the others open the real folder.
  const fs::path opened = fs::exists(dir / "link") ? dir / "link" : real;
  EXPECT_FALSE(open_in(opened));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    testing::Values(
        RefusalCase{
            "GroupWritableFolder",
            [](const fs::path& d) { fs::permissions(d / "real", fs::perms::group_write, fs::perm_options::add); },
            false},
        RefusalCase{"FolderOfAnotherUser",
                    [](const fs::path& d) { ASSERT_EQ(::chown((d / "real").c_str(), 65534, 65534), 0); }, true},
        RefusalCase{"FolderIsALink", [](const fs::path& d) { fs::create_directory_symlink(d / "real", d / "link"); },
                    false},
        RefusalCase{"RingIsALink",
                    [](const fs::path& d) {
                      // The link's target stays a ring file of full size, so the link itself is
                      // the only reason to refuse.
                      fs::rename(d / "real/vmic.ring", d / "elsewhere.ring");
                      fs::create_symlink(d / "elsewhere.ring", d / "real/vmic.ring");
                    },
                    false},
        RefusalCase{"RingOfAnotherUser",
                    [](const fs::path& d) { ASSERT_EQ(::chown((d / "real/vmic.ring").c_str(), 65534, 65534), 0); },
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vmic
