// Installing packages: the size gate, the unpack checks, and the swap over
// an installed world that keeps the old one whole when unpacking fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/files.hpp"
#include "stage_world/world.hpp"
#include "test_support/temp_dir.hpp"
#include "stage_world/testing/zip_writer.hpp"

namespace stage_world {
namespace {

namespace fs = std::filesystem;
using testing::deflated;
using testing::with_scene;
using testing::ZipEntry;

// Runs real installs in a temporary folder and reads the results back from disk. Each test turns
// zip bytes into package.zip, installs them as the world "city", then compares the unpacked files,
// the recorded digest and the two side folders used during a swap. The digests are made-up strings
// of 64 characters, which shows that an install records the digest it is handed without hashing
// the package. Nothing here creates the assets folder first, so a successful install has to make
// it. The field order matters: `assets` is built from `dir`.
class Install : public ::testing::Test {
 protected:
  // The stream is a temporary, so it is flushed and closed at the end of its statement, before the
  // path is handed on. Every call overwrites the same file, so a second install in one test sees
  // only its own bytes.
  fs::path package(const std::string& bytes) const {
    const fs::path file = dir / "package.zip";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return file;
  }
  std::expected<void, std::string_view> install_bytes(const std::string& bytes, std::string_view sha) {
    return install(package(bytes), assets, "city", sha);
  }
  std::optional<std::string> world_file(const std::string& name) const {
    return base::read_file(assets / "worlds" / "city" / name);
  }
  std::optional<std::string> digest() const { return base::read_file(beside(assets, "city", "sha256")); }
  // `fs::exists` follows links, so a link whose target is gone would count as absent here.
  bool leftovers() const {
    return fs::exists(beside(assets, "city", "new")) || fs::exists(beside(assets, "city", "old"));
  }

  test_support::TempDir dir;
  fs::path assets = dir / "stage-assets";
  const std::string first = std::string(64, '1');
  const std::string second = std::string(64, '2');
};

// A missing file, an empty one and one a single byte over the limit all give the same message.
TEST_F(Install, PackageFileSizeGate) {
  EXPECT_EQ(install(dir / "missing.zip", assets, "city", first).error(), kTooLarge);
  EXPECT_EQ(install_bytes("", first).error(), kTooLarge);
  EXPECT_EQ(install_bytes(std::string(kMaxPackageBytes + 1, '\0'), first).error(), kTooLarge);
  // Exactly 64 MiB is read, and then judged as a package.
  EXPECT_EQ(install_bytes(std::string(kMaxPackageBytes, '\0'), first).error(), kDamaged);
  // The package itself is valid here, so only the world id can cause the refusal.
  EXPECT_EQ(install(package(with_scene({})), assets, "../city", first).error(), kBadWorldId);
}

// Covers both storage methods, and a nested name whose folders a and a/b have no entries of their
// own, so unpacking must create them.
TEST_F(Install, UnpacksEveryEntryPrivatelyAndRecordsTheDigest) {
  ASSERT_TRUE(install_bytes(with_scene({ZipEntry{.name = "models/tree.glb", .data = std::string(5000, 't')},
                                        ZipEntry{.name = "a/b/c.png", .data = "png", .deflate = false}}),
                            first));
  EXPECT_EQ(world_file("scene.json"), R"({"objects":[]})");
  EXPECT_EQ(world_file("models/tree.glb"), std::string(5000, 't'));
  EXPECT_EQ(world_file("a/b/c.png"), "png");
  EXPECT_EQ(digest(), first);
  EXPECT_TRUE(current(assets, "city", first));
  EXPECT_FALSE(leftovers());
  struct stat status {};
  ASSERT_EQ(::stat((assets / "worlds" / "city" / "models").c_str(), &status), 0);
  // 0077 masks the group and other bits: 0700 leaves 0, while 0755 would leave 055 and fail.
  EXPECT_EQ(status.st_mode & 0077, 0u);
  ASSERT_EQ(::stat((assets / "worlds" / "city" / "models" / "tree.glb").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0077, 0u);
}

// The first two cases inflate to 4 bytes while the record claims 3 or 5. In the last, the low
// three bits of 0xff announce a final block of type 3, which DEFLATE reserves, so inflating cannot
// start.
TEST_F(Install, DataThatDoNotMatchTheirRecordAreDamaged) {
  const std::string four = "abcd";
  const struct {
    const char* what;
    ZipEntry entry;
  } cases[] = {
      {"inflating one byte longer", ZipEntry{.name = "a.bin", .data = four, .size = 3, .stored = deflated(four)}},
      {"inflating one byte shorter", ZipEntry{.name = "a.bin", .data = four, .size = 5, .stored = deflated(four)}},
      {"a wrong CRC-32", ZipEntry{.name = "a.bin", .data = four, .crc = 1}},
      {"a stored wrong CRC-32", ZipEntry{.name = "a.bin", .data = four, .deflate = false, .crc = 1}},
      {"data that are not DEFLATE", ZipEntry{.name = "a.bin", .data = four, .stored = std::string("\xff\xff\xff")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(install_bytes(with_scene({c.entry}), first).error(), kDamaged) << c.what;
    EXPECT_FALSE(leftovers()) << c.what;
    // No case installs a world beforehand, so a failure must not leave even an empty world folder.
    EXPECT_FALSE(fs::exists(assets / "worlds" / "city")) << c.what;
  }
}

// The second package differs from a good one only in its CRC-32.
TEST_F(Install, AFailedUnpackKeepsTheInstalledWorldAndItsDigest) {
  ASSERT_TRUE(install_bytes(with_scene({ZipEntry{.name = "old.png", .data = "old"}}), first));
  EXPECT_EQ(install_bytes(with_scene({ZipEntry{.name = "new.png", .data = "new", .crc = 7}}), second).error(),
            kDamaged);
  EXPECT_EQ(world_file("old.png"), "old");
  EXPECT_EQ(digest(), first);
  EXPECT_FALSE(leftovers());
}

TEST_F(Install, ASuccessfulUnpackReplacesTheWorldWhole) {
  ASSERT_TRUE(install_bytes(with_scene({ZipEntry{.name = "old.png", .data = "old"}}), first));
  ASSERT_TRUE(install_bytes(with_scene({ZipEntry{.name = "new.png", .data = "new"}}), second));
  EXPECT_EQ(world_file("new.png"), "new");
  // The missing old file shows that the folder is swapped, not merged into.
  EXPECT_FALSE(world_file("old.png"));
  EXPECT_EQ(digest(), second);
  EXPECT_FALSE(leftovers());
}

// One link stands in place of the "new" folder and another lies inside "old". Clearing them must
// remove the links themselves; deleting through either would take keep.txt with it.
TEST_F(Install, LeftOverFoldersGoWithoutFollowingTheirLinks) {
  const fs::path outside = dir / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "keep.txt") << "keep";
  fs::create_directories(assets / "worlds");
  fs::create_directory_symlink(outside, beside(assets, "city", "new"));
  fs::create_directories(beside(assets, "city", "old"));
  fs::create_directory_symlink(outside, beside(assets, "city", "old") / "link");
  ASSERT_TRUE(install_bytes(with_scene({}), first));
  EXPECT_EQ(base::read_file(outside / "keep.txt"), "keep");
  EXPECT_FALSE(leftovers());
}

}  // namespace
}  // namespace stage_world
