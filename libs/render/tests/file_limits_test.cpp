// Files a scene or the stage names that claim far more than their readers'
// caps (sparse files of 512 MiB that hold nothing) are refused from their
// size, before anything of it is read or reserved.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "render/detail/cine/dancers/character_files.hpp"
#include "render/detail/cine/drive/command_files.hpp"
#include "render/detail/cine/vfx/atlas.hpp"
#include "render/detail/intro/points.hpp"
#include "render/detail/model_key.hpp"
#include "render/detail/models/gltf_open.hpp"
#include "render/detail/wire/cage.hpp"
#include "test_support/largest_allocation.hpp"
#include "test_support/sparse_file.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace drive = render::cine::drive;

// What a file claims: far past every cap.
constexpr std::uint64_t kHuge = 512ull << 20;
// Far below every cap, above what the readers reserve for themselves.
constexpr std::size_t kSmall = 2 * 1024 * 1024;

// Folds a result of whatever value type into one string, so readers that return different types
// fit the one function type in the table below. A file that was accepted gives "read", which
// matches no expected error and so fails its row.
template <typename T>
std::string error_of(const std::expected<T, std::string>& read) {
  return read ? "read" : read.error();
}

// The claimed size is 536870912 bytes, twice the largest cap in the table (268435456), so each
// reader has to refuse on size. The full message is compared, which pins the path and the cap
// along with the refusal.
TEST(FileLimits, HugeFilesAreRefusedBeforeTheyAreRead) {
  test_support::TempDir dir;
  // The readers put the full path in their messages, so the expected texts are built from the
  // temporary directory of this run.
  const auto at = [&](const char* name) { return (dir / name).string(); };
  struct Row {
    const char* name;  // the file, which claims kHuge bytes after its format's first bytes
    const char* head;
    std::function<std::string(const fs::path&)> read;
    std::string error;
  };
  const std::vector<Row> rows = {
      {"hero.gkch", "GKCH", [](const fs::path& p) { return error_of(render::cine::dancers::read_character(p)); },
       at("hero.gkch") + ": larger than 67108864 bytes"},
      {"walk.gkan", "GKAN", [](const fs::path& p) { return error_of(render::cine::dancers::read_clip(p)); },
       at("walk.gkan") + ": larger than 67108864 bytes"},
      {"dance-app.gkdl", "GKDL", [](const fs::path& p) { return error_of(render::cine::dancers::read_dance_pack(p)); },
       at("dance-app.gkdl") + ": larger than 134217728 bytes"},
      {"cage.obj", "v 0 0 0\n",
       [](const fs::path& p) {
         // The model reader handed in can only fail with "no model". The row expects the size
         // message instead, so the refusal has to come from the cage file itself.
         return error_of(render::wire::load_wire_cage(p, [](const fs::path&) -> std::expected<render::models::MeshData, std::string> {
           return std::unexpected("no model");
         }));
       },
       at("cage.obj") + ": larger than 16777216 bytes"},
      {"points.json", "[", [](const fs::path& p) { return error_of(render::intro::points_of(p, 8192)); },
       at("points.json") + ": larger than 16777216 bytes"},
      {"points.bin", "", [](const fs::path& p) { return error_of(render::intro::points_of(p, 8192)); },
       at("points.bin") + ": larger than 16777216 bytes"},
      {"gear.json", "{", [&](const fs::path&) { return error_of(render::read_face_gear(dir.path(), {.manifest = "gear.json"})); },
       at("gear.json") + ": larger than 1048576 bytes"},
      {"glow.png", "\x89PNG", [](const fs::path& p) {
         // This reader puts "vfx " ahead of the path in its message, which the expected text below
         // repeats.
         const auto picture = render::cine::vfx::load_rgba_frame(p, [](std::uint32_t, std::uint32_t) { return std::nullopt; });
         return picture ? "read" : picture.error();
       },
       "vfx " + at("glow.png") + ": larger than 268435456 bytes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::write_sparse(dir / row.name, row.head, kHuge);
    // Reset after the file is written, so that what the writer allocates is not counted against
    // the reader.
    test_support::reset_largest_allocation();
    EXPECT_EQ(row.read(dir / row.name), row.error);
    EXPECT_LT(test_support::largest_allocation(), kSmall);
  }
}

// The glTF reader wraps the size message in its own "Failed to read file: " text, so it is checked
// apart from the table.
TEST(FileLimits, AHugeModelFileIsRefusedBeforeItIsRead) {
  test_support::TempDir dir;
  test_support::write_sparse(dir / "model.gltf", "{", kHuge);
  test_support::reset_largest_allocation();
  const auto opened = render::models::open_gltf(dir / "model.gltf");
  // Stops the test here if the file was opened, since an expected that holds a value has no error
  // to ask for.
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(),
            "Failed to read file: " + (dir / "model.gltf").string() + ": larger than 268435456 bytes");
  EXPECT_LT(test_support::largest_allocation(), kSmall);
}

// A command file is read whole up to its cap; past it, not at all.
TEST(FileLimits, ACommandFileOverItsCapIsNotRead) {
  test_support::TempDir dir;
  const fs::path path = dir / "director.cmd";
  // Sets the access and modification times to a whole second of the test's choosing. Two writes in
  // quick succession could otherwise carry the same time and look like no change.
  const auto stamp = [&](std::time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  // Writes a first version, starts watching it, then replaces it with a version of `size` bytes
  // dated 1000 seconds later. The order matters: the watch has to see the old file first for the
  // second one to count as a change.
  const auto changed_to = [&](std::uint64_t size) {
    test_support::write_sparse(path, "off glitch\n", 11);
    stamp(1000);
    std::optional<drive::WatchedFile> file = drive::watch_file(path);
    test_support::write_sparse(path, "on glitch\n", size);
    stamp(2000);
    test_support::reset_largest_allocation();
    return drive::changed_text(file, render::hotreload::Watch::Clock::time_point{} + std::chrono::hours(1));
  };
  // The cap itself is still allowed. The text comes back at the full length, the ten bytes of the
  // command and the empty rest of the sparse file together.
  const auto at_cap = changed_to(drive::kCommandFileCap);
  ASSERT_TRUE(at_cap);
  EXPECT_EQ(at_cap->size(), drive::kCommandFileCap);
  EXPECT_FALSE(changed_to(kHuge));
  // Covers the oversized file alone, because the count is reset inside each call of `changed_to`,
  // just before the file is looked at.
  EXPECT_LT(test_support::largest_allocation(), kSmall);
}

}  // namespace
