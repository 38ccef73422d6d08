// Files of the sizes the stage uses, as a streamer's assets folder holds
// them: three characters of about 50,000 points and 64 bones, a clip of
// several hundred frames and a pack of several takes, each read whole, and
// each cut short at section boundaries refused with its text.
#include <gtest/gtest.h>

#include <cmath>

#include "character/clip.hpp"
#include "character/dance/pack.hpp"
#include "character/format.hpp"
#include "character/skin.hpp"
#include "character_writer.hpp"
#include "clip_writer.hpp"
#include "pack_writer.hpp"

namespace {

using namespace character_test;
namespace format = character::format;

// A character of `points` points on a chain of `bones` bones up the y axis,
// each point weighted to two neighbouring bones, with attributes, two shapes
// and a text block.
CharacterSource big_character(std::uint32_t points, std::uint16_t bones, std::uint32_t seed) {
  // The content depends on the arguments alone, so a failure repeats. At least two bones are
  // needed, because the points take their joints modulo bones - 1.
  CharacterSource source;
  source.min = {-0.5f, 0, -0.3f};
  source.max = {0.5f, 1.8f, 0.3f};
  for (std::uint16_t b = 0; b < bones; ++b) {
    const float angle = 0.01f * static_cast<float>(b % 7);
    // The parent is (b - 1) / 2, so a parent's index is below its child's: bone 63 hangs from 31,
    // then 15, 7, 3, 1 and 0. Bone 0 carries 0xFFFF, meaning no parent.
    source.bones.push_back({"bone_" + std::to_string(b), static_cast<std::uint16_t>(b == 0 ? 0xFFFF : (b - 1) / 2),
                            {0, 1.8f * static_cast<float>(b) / bones, 0},
                            {0, std::sin(angle), 0, std::cos(angle)}, 0.05f});
  }
  for (std::uint32_t i = 0; i < points; ++i) {
    // The unsigned product wraps at 32 bits, which scatters neighbouring points; the fields below
    // take different bits of it.
    const std::uint32_t h = (i + seed) * 2654435761u;
    // The joint is at most bones - 2, so joint + 1 is still a bone: with 64 bones the pair ends at
    // 62 and 63.
    const auto joint = static_cast<std::uint8_t>(h % (bones - 1));
    // The share lies in 128 to 254 and the second weight is 255 minus it, so the two sum to 255
    // and neither is zero.
    const auto share = static_cast<std::uint8_t>(128 + (h >> 8) % 127);
    source.points.push_back({{static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(h >> 7),
                              static_cast<std::uint16_t>(h >> 13)},
                             static_cast<std::uint8_t>(h >> 3), static_cast<std::uint8_t>(h >> 11),
                             {joint, static_cast<std::uint8_t>(joint + 1), 0, 0},
                             {share, static_cast<std::uint8_t>(255 - share), 0, 0},
                             static_cast<std::uint16_t>(h >> 16), static_cast<std::uint8_t>(i % 9),
                             static_cast<std::uint8_t>(h >> 24)});
  }
  source.attributes = true;
  ShapeRecord blink{"blink", 0.02f, {}, {}}, breathe{"breathe", 0.01f, {}, {}};
  // Both shapes list their points in rising order, one sparse and one dense: of 51,001 points
  // blink moves 526 and breathe 17,000.
  for (std::uint32_t i = 0; i < points; i += 97) blink.indices.push_back(i), blink.deltas.push_back({0, -5, 1});
  for (std::uint32_t i = 3; i < points; i += 3) breathe.indices.push_back(i), breathe.deltas.push_back({2, 3, -4});
  source.shapes = std::vector<ShapeRecord>{blink, breathe};
  source.meta = "character " + std::to_string(seed);
  return source;
}

// The file cut at the end of each section and inside each of them: a cut at
// a boundary leaves sections uncounted, a cut inside one runs past the end.
void expect_cuts_fail(const CharacterFile& file) {
  const Bytes whole = file.bytes();
  // The first section starts after 64 bytes.
  std::size_t end = 64;
  // The last section is left out, since a cut at its end would be the whole file.
  for (std::size_t s = 0; s + 1 < file.sections.size(); ++s) {
    // A section takes 8 bytes ahead of its data and pads the data to a multiple of 4. Ten bytes of
    // data get 2 of padding, 20 in all; the outer % 4 keeps aligned data from getting 4.
    end += 8 + file.sections[s].data.size() + (4 - file.sections[s].data.size() % 4) % 4;
    const auto at_boundary = format::read(Bytes(whole.begin(), whole.begin() + static_cast<long>(end)));
    ASSERT_FALSE(at_boundary);
    EXPECT_EQ(at_boundary.error().display(),
              "header says " + std::to_string(file.sections.size()) + " sections, found " + std::to_string(s + 1));
    // Padding is at most 3 bytes, so going back 5 cuts into the section itself and not just its
    // padding.
    const auto inside = format::read(Bytes(whole.begin(), whole.begin() + static_cast<long>(end) - 5));
    ASSERT_FALSE(inside);
    EXPECT_EQ(inside.error().display(), "truncated: section");
  }
}

TEST(RealSizeFiles, ThreeCharactersReadWholeAndRefuseCuts) {
  // The seed varies the size too: 51,001, 52,002 and 53,003 points.
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    const CharacterSource source = big_character(50'000 + seed * 1001, 64, seed);
    const CharacterFile file = character_file(source);
    const auto model = format::read(file.bytes());
    ASSERT_TRUE(model) << model.error().display();
    ASSERT_EQ(model->positions.size(), source.points.size());
    ASSERT_EQ(model->bones.size(), 64u);
    // Steps of 4999 sample 11 points spread over each character.
    for (std::size_t i = 0; i < source.points.size(); i += 4999) {
      const PointRecord& p = source.points[i];
      EXPECT_EQ(model->joints[i], p.joints) << i;
      EXPECT_EQ(model->weights[i], p.weights) << i;
      EXPECT_EQ(model->normals[i], format::oct_decode(p.u, p.v)) << i;
      EXPECT_EQ(model->attr_word[i], p.attr_word) << i;
      // The position is only held to the box's height here, while the fields above must match
      // exactly.
      EXPECT_GE(model->positions[i].y, 0.0f);
      EXPECT_LE(model->positions[i].y, 1.8f);
    }
    EXPECT_EQ(model->shapes[1].indices.size(), source.shapes->at(1).indices.size());
    EXPECT_EQ(model->meta, *source.meta);
    const character::skin::Skeleton skeleton(model->bones);
    std::vector<character::math::Mat4> posed(64);
    // An empty pose leaves the bones at rest, so the heights given to the source should come back.
    character::skin::pose_model(skeleton, {}, posed);
    // Bone 63 is placed through six ancestors, hence a looser tolerance for the rounding that
    // gathers on the way.
    EXPECT_NEAR(posed[63].translation().y, 1.8f * 63 / 64, 1e-4);
    expect_cuts_fail(file);
  }
}

TEST(RealSizeFiles, AClipOfSeveralHundredFramesReadsWholeAndRefusesCuts) {
  const ClipFile file = clip_file(64, 600, "warm up");
  const Bytes whole = file.bytes();
  const auto clip = character::clip::read(whole);
  ASSERT_TRUE(clip) << clip.error().display();
  EXPECT_EQ(clip->roots.size(), 600u);
  EXPECT_EQ(clip->rotations.size(), 600u * 64);
  // The last frame is checked because a slip in the size of any earlier frame would show there.
  EXPECT_FLOAT_EQ(clip->roots[599].x, 5.99f);
  // A frame has 12 bytes for the root and 8 for each of the 64 bones, 524 in all.
  const std::size_t header = 20 + 8, frame = 12 + 8 * 64;
  // Three of the cuts fall between frames, after 0, 1 and 300 of them. They are refused as well,
  // because the length must match the header's frame count, so a cut file does not pass for a
  // shorter clip.
  for (std::size_t cut : {header, header + frame, header + 300 * frame, whole.size() - 1}) {
    const auto short_clip = character::clip::read(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    ASSERT_FALSE(short_clip);
    EXPECT_EQ(short_clip.error().display(), "gkan length " + std::to_string(cut) + ", expected " +
                                                std::to_string(whole.size()));
  }
}

TEST(RealSizeFiles, APackOfSeveralTakesReadsWholeAndRefusesCuts) {
  std::vector<std::uint8_t> animated(64);
  for (std::size_t b = 0; b < 64; ++b) animated[b] = static_cast<std::uint8_t>(b);
  const PackFile file = pack_file(64, {{900, 40}, {1200, 64}, {700, 30}, {1500, 80}}, 8, animated);
  const Bytes whole = file.bytes();
  const auto library = character::dance::pack::read(whole);
  ASSERT_TRUE(library) << library.error();
  EXPECT_EQ(library->frames(), 4300u);
  EXPECT_EQ(library->beats.size(), 214u);
  // Two nodes for each of the 214 beats, with 8 edges each, make 3424 edges.
  EXPECT_EQ(library->edges.size(), 2u * 214 * 8);
  // 900 + 1200 + 700 frames come before the last take.
  EXPECT_EQ(library->takes[3].frame_start, 2800u);
  EXPECT_EQ(library->beats.back().take, 3);
  // 4299 % 300 is 99, so the very last root sample reads as 0.099 metres.
  EXPECT_EQ(library->roots[4299].x, static_cast<float>(4299 % 300) * 0.001f);

  const std::size_t beats_end = file.through_beats().size();
  // An edge takes 3 bytes.
  const std::size_t edges_end = beats_end + 3 * library->edges.size();
  // Contacts take one byte a frame, then the root has three channels of 2 bytes a frame.
  const std::size_t root_end = edges_end + 4300 + 6 * 4300;
  // The first four cuts end exactly where a table ends, so the next table is missing whole; the
  // last takes one byte off the final rotation channel.
  for (std::size_t cut : {beats_end, edges_end, edges_end + 4300, root_end, whole.size() - 1}) {
    const auto short_pack = character::dance::pack::read(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    ASSERT_FALSE(short_pack) << cut;
    EXPECT_EQ(short_pack.error(), "gkdl truncated") << cut;
  }
}

}  // namespace
