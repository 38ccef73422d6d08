// Forged headers whose counts imply tables far larger than their files are
// refused before anything of that size is reserved.
#include <gtest/gtest.h>

#include <functional>

#include "character/clip.hpp"
#include "character/dance/pack.hpp"
#include "character/format.hpp"
#include "character_writer.hpp"
#include "clip_writer.hpp"
#include "pack_writer.hpp"
#include "test_support/largest_allocation.hpp"

namespace {

using namespace character_test;

// Far below every claimed size, above what the files themselves back.
constexpr std::size_t kSmall = 2 * 1024 * 1024;

// One take of `beats` beats over `frames` frames on one bone, K edges per
// node, every beat at frame 0: complete through its beat table.
PackFile forged_pack(std::uint32_t frames, std::uint32_t beats, std::uint16_t edges_per_node) {
  PackFile pack;
  pack.bones = 1;
  pack.edges_per_node = edges_per_node;
  pack.default_pose = {{0, 0, 0, 32767}};
  pack.takes = {{0, "forged", frames, beats, 500}};
  pack.beat_frame.assign(beats, 0);
  pack.energy.assign(beats, 0);
  pack.side.assign(beats, 0);
  pack.forward.assign(beats, 0);
  pack.turn.assign(beats, 0);
  pack.facing.assign(beats, 0);
  return pack;
}

std::string pack_error(const Bytes& bytes) {
  const auto library = character::dance::pack::read(bytes);
  return library ? "read" : library.error();
}

TEST(ForgedCounts, AreRefusedBeforeTheirTablesAreSized) {
  // An edge table of 2 × 32,767 × 65,535 entries (about 34 GB) behind a
  // file of under half a megabyte.
  const PackFile edges = forged_pack(1, 32767, 65535);
  const Bytes through_beats = edges.through_beats();
  ASSERT_LT(through_beats.size(), 512u * 1024);
  Bytes bad_target = through_beats;
  for (std::uint16_t target : {1, 65533, 7, 65534}) put(bad_target, target);

  // 50,000,000 frames of contacts and tracks behind a few kilobytes.
  PackFile frames = forged_pack(50'000'000, 10, 0);
  frames.animated = {0};

  CharacterFile character = character_file(small_character());
  character.points = 0xFFFFFFFF;
  ClipFile clip = clip_file(255, 2);
  clip.frame_count = 0xFFFFFFFF;

  struct Row {
    std::string name;
    std::function<std::string()> read;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"pack ending after its beats", [&] { return pack_error(through_beats); }, "gkdl truncated"},
      {"pack with a target of 2B among the edges present", [&] { return pack_error(bad_target); },
       "gkdl edge out of range"},
      {"pack of 50,000,000 frames", [&] { return pack_error(frames.bytes()); }, "gkdl truncated"},
      {"character of 2^32 - 1 points",
       [&] {
         const auto model = character::format::read(character.bytes());
         return model ? "read" : model.error().display();
       },
       "section POSN is 12 bytes, expected 25769803770"},
      {"clip of 2^32 - 1 frames",
       [&] {
         const auto decoded = character::clip::read(clip.bytes());
         return decoded ? "read" : decoded.error().display();
       },
       "gkan length 4128, expected 8813272889364"},
  };
  for (const Row& row : rows) {
    test_support::reset_largest_allocation();
    EXPECT_EQ(row.read(), row.text) << row.name;
    EXPECT_LT(test_support::largest_allocation(), kSmall) << row.name;
  }
  // The measure is live: the beat table that the file does back was sized.
  test_support::reset_largest_allocation();
  pack_error(through_beats);
  EXPECT_GE(test_support::largest_allocation(), 32767 * sizeof(character::dance::Beat));
}

}  // namespace
