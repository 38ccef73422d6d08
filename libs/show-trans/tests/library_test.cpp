#include "show_trans/clip/library.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "show_trans/clip/pack.hpp"
#include "sources.hpp"
#include "test_support/temp_dir.hpp"

namespace {

using namespace show_trans::clip;
using namespace show_trans_test;
namespace fs = std::filesystem;

class StingerLibrary : public testing::Test {
 protected:
  test_support::TempDir dir;
  fs::path library = dir / "stingers";
  fs::path cache = dir / "cache" / "stingers";

  Library load(float scale = 1.0f) {
    return load_library_scaled(library, cache, kCanvasWidth, kCanvasHeight, scale);
  }
  // Moves a file's modification time by `seconds` from the pack's, so that
  // reuse does not hang on the clock's resolution.
  void set_time_after_pack(const fs::path& file, const std::string& clip, int seconds) {
    fs::last_write_time(file, fs::last_write_time(cache / (clip + ".stk")) + std::chrono::seconds(seconds));
  }
};

std::vector<std::string> ids(const Library& lib) {
  std::vector<std::string> out;
  for (const ClipInfo& clip : lib.clips) out.push_back(clip.header.id);
  return out;
}

TEST_F(StingerLibrary, PacksEveryClipFolderAndListsRejectedOnesInOrder) {
  write_source(library / "b-swoosh", stinger("swoosh"));
  write_source(library / "a-zap", stinger("zap"));
  ClipSource slow = stinger("slow");
  slow.meta["fps"] = "30";
  write_source(library / "c-slow", slow);
  ClipSource cut = stinger("cut");
  cut.meta["reasons"] = "[\"cut\"]";
  write_source(library / "0-cut", cut);
  fs::create_directories(library / "no-meta" / "frames");
  fs::create_directories(library / "meta-folder" / "meta.json");
  write_bytes(library / "stray.txt", {'x'});

  const Library lib = load();
  EXPECT_EQ(ids(lib), (std::vector<std::string>{"swoosh", "zap"}));
  EXPECT_EQ(lib.errors, (std::vector<std::pair<std::string, std::string>>{
                            {"0-cut", "cut: unknown reason \"cut\""}, {"c-slow", "slow: fps 30 is not 60"}}));
  EXPECT_EQ(lib.clips[0].pack, cache / "b-swoosh.stk");
  EXPECT_EQ(fs::status(cache).permissions(), fs::perms(0700));
  EXPECT_EQ(fs::status(cache / "b-swoosh.stk").permissions(), fs::perms(0600));
  EXPECT_FALSE(fs::exists(cache / "b-swoosh.stk.part"));

  // The listed pack is the clip as checked: it opens and decodes.
  const auto pack = Pack::open(lib.clips[0].pack);
  ASSERT_TRUE(pack) << pack.error();
  EXPECT_EQ(pack->header, lib.clips[0].header);
  std::vector<std::uint8_t> frame;
  ASSERT_TRUE(pack->decode_into(3, frame));
  EXPECT_EQ(frame, flat_frame(255));
}

TEST_F(StingerLibrary, ReusesAPackUntilItsMetaChangesOrAnotherScaleIsAsked) {
  write_source(library / "clip", stinger("clip"));
  ASSERT_EQ(load().clips.size(), 1u);
  const fs::path pack = cache / "clip.stk";
  const fs::path frame0 = frame_path(library / "clip", 0);
  const fs::path frame3 = frame_path(library / "clip", 3);

  // A frame edited without touching "meta.json" keeps the cached pack.
  const auto first = read_bytes(pack);
  write_bytes(frame3, rgba_png(flat_frame(255, 1, 2, 3)));
  set_time_after_pack(frame3, "clip", 5);
  EXPECT_EQ(load().clips.size(), 1u);
  EXPECT_EQ(read_bytes(pack), first);

  // Another scale rebuilds it at that size, with the edited frame.
  const Library half = load(0.5f);
  ASSERT_EQ(half.clips.size(), 1u);
  EXPECT_EQ(half.clips[0].header.width, kCanvasWidth / 2);
  EXPECT_EQ(Pack::load_header(pack)->scale, 0.5f);
  const auto rebuilt = read_bytes(pack);
  EXPECT_NE(rebuilt, first);

  // A first frame edited to be refused goes unseen while the pack is reused...
  write_bytes(frame0, rgba_png(flat_frame(255)));
  set_time_after_pack(frame0, "clip", 5);
  Library again = load(0.5f);
  EXPECT_EQ(again.clips.size(), 1u);
  EXPECT_TRUE(again.errors.empty());

  // ... and touching "meta.json" rebuilds it: the clip is refused, and the
  // failed rebuild leaves the old pack in place.
  set_time_after_pack(library / "clip" / "meta.json", "clip", 5);
  again = load(0.5f);
  EXPECT_TRUE(again.clips.empty());
  EXPECT_EQ(again.errors, (std::vector<std::pair<std::string, std::string>>{
                              {"clip", "clip: first frame 0 is not clear (max alpha 255 > 8)"}}));
  EXPECT_EQ(read_bytes(pack), rebuilt);
}

TEST_F(StingerLibrary, TwoFoldersWithOneIdBothAppearInFolderOrder) {
  write_source(library / "b", stinger("same"));
  write_source(library / "a", stinger("same"));
  write_source(library / "c", stinger("early"));
  const Library lib = load_library(library, cache, kCanvasWidth, kCanvasHeight);
  ASSERT_EQ(ids(lib), (std::vector<std::string>{"early", "same", "same"}));
  EXPECT_EQ(lib.clips[1].pack, cache / "a.stk");
  EXPECT_EQ(lib.clips[2].pack, cache / "b.stk");
}

TEST_F(StingerLibrary, FolderFailuresAreOneErrorNamingTheFolder) {
  Library lib = load();
  EXPECT_TRUE(lib.clips.empty());
  EXPECT_EQ(lib.errors, (std::vector<std::pair<std::string, std::string>>{{library.string(), "library folder unreadable"}}));

  write_source(library / "clip", stinger("clip"));
  write_bytes(dir / "cache", {'x'});  // the cache folder's parent is a file
  lib = load();
  EXPECT_TRUE(lib.clips.empty());
  ASSERT_EQ(lib.errors.size(), 1u);
  EXPECT_EQ(lib.errors[0].first, cache.string());
  EXPECT_THAT(lib.errors[0].second, testing::StartsWith("cache folder: "));
}

}  // namespace
