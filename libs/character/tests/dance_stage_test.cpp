// The dance as the stage meets it: a pack of several takes of thousands of
// frames and a cast of three 64-bone characters, written as files and read
// back, danced for ten minutes of music at 30 frames a second with tempo
// changes and a jump back in the music. Two runs give the same bone
// matrices, and dancing allocates nothing once the dancers exist (this
// binary counts allocations through its own operator new).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "character/dance/play.hpp"
#include "character/format.hpp"
#include "character_writer.hpp"
#include "dance_fixture.hpp"
#include "testing/largest_allocation.hpp"

namespace {

using namespace character_test;
namespace play = show_character::dance::play;
namespace plan = show_character::dance::plan;
namespace format = show_character::format;

constexpr std::uint16_t bone_count = 64;

// Pelvis, a spine of six, two legs of four and arms and fingers to 64 bones,
// `height` tall; `lean` turns the left leg's rest axes so the rest pose is
// not symmetric.
CharacterSource cast_member(float height, float lean) {
  CharacterSource source;
  const auto at = [&](float x, float y, float z) { return std::array<float, 3>{x * height, y * height, z * height}; };
  source.bones.push_back({"pelvis", 0xFFFF, at(0, 0.55f, 0), {0, 0, 0, 1}, 0.1f});
  for (int i = 0; i < 6; ++i)
    source.bones.push_back({"spine_" + std::to_string(i), static_cast<std::uint16_t>(i), at(0, 0.6f + 0.05f * i, 0),
                            {0, 0, 0, 1}, 0.05f});
  const float s = std::sin(lean / 2), c = std::cos(lean / 2);
  for (const auto& [side, x] : {std::pair{std::string("_l"), 0.06f}, std::pair{std::string("_r"), -0.06f}}) {
    const auto first = static_cast<std::uint16_t>(source.bones.size());
    const std::array<float, 4> rest = side == "_l" ? std::array<float, 4>{0, 0, s, c} : std::array<float, 4>{0, 0, 0, 1};
    source.bones.push_back({"thigh" + side, 0, at(x, 0.52f, 0), rest, 0.25f});
    source.bones.push_back({"calf" + side, first, at(x, 0.28f, 0.05f), rest, 0.23f});
    source.bones.push_back({"foot" + side, static_cast<std::uint16_t>(first + 1), at(x, 0.05f, 0), {0, 0, 0, 1}, 0.06f});
    source.bones.push_back({"ball" + side, static_cast<std::uint16_t>(first + 2), at(x, 0.01f, 0.07f), {0, 0, 0, 1},
                            0.03f});
  }
  while (source.bones.size() < bone_count) {
    const auto i = static_cast<std::uint16_t>(source.bones.size());
    const std::string side = i % 2 ? "_l" : "_r";
    const float x = (i % 2 ? 1.0f : -1.0f) * (0.1f + 0.01f * static_cast<float>(i - 15) / 2);
    source.bones.push_back({"arm_" + std::to_string((i - 15) / 2) + side, static_cast<std::uint16_t>(i < 17 ? 6 : i - 2),
                            at(x, 0.85f, 0), {0, 0, 0, 1}, 0.02f});
  }
  for (std::uint8_t j = 0; j < 32; ++j)
    source.points.push_back({.q = {static_cast<std::uint16_t>(j * 2000), static_cast<std::uint16_t>(j * 1000), 30000},
                             .joints = {static_cast<std::uint8_t>(j * 2), 0, 0, 0}});
  return source;
}

dance::Library stage_pack() {
  std::vector<std::uint8_t> animated(bone_count);
  for (std::uint8_t b = 0; b < bone_count; ++b) animated[b] = b;
  PackFile file = pack_file(bone_count, {{3000, 120}, {2500, 100}, {1800, 80}, {1200, 50}}, 4, animated);
  file.hip_height = 0.9f;
  for (std::size_t t = 0; t < file.takes.size(); ++t) file.takes[t].beat_ms = static_cast<std::uint16_t>(400 + 60 * t);
  return read_pack(file);
}

// Music whose tempo changes every 40 bars, with energy and class moving.
plan::BarIn music(std::uint32_t bar) {
  const std::uint32_t beat_ms = bar < 40 ? 500 : bar < 80 ? 400 : 560;
  return beat_ms | (bar * 29 % 256) << 16 | (bar / 16 % 4) << 24;
}

struct Performance {
  std::vector<std::uint64_t> hashes;  // one per dancer over the whole dance
  bool finite = true;
  std::size_t largest_allocation = 0;
};

Performance dance_ten_minutes(const dance::Library& library, const std::vector<play::Body>& cast) {
  Performance run;
  run.hashes.assign(cast.size(), 14695981039346656037u);
  std::vector<play::Dancer> dancers;
  for (std::size_t i = 0; i < cast.size(); ++i)
    dancers.emplace_back(library, cast[i], static_cast<std::uint32_t>(1000 + i));
  std::vector<Mat4> out(bone_count);

  zz_testing::reset_largest_allocation();
  double beats = 0;
  for (int frame = 0; frame < 10 * 60 * 30; ++frame) {
    if (frame == 5 * 60 * 30) beats -= 60;  // the streamer jumps back fifteen bars
    const auto bar = static_cast<std::uint32_t>(beats / 4);
    const float spb = static_cast<float>(music(bar) & 0xFFFF) / 1000;
    for (std::size_t i = 0; i < dancers.size(); ++i) {
      dancers[i].eval(library, cast[i], &music, out, beats, spb);
      for (const Mat4& m : out)
        for (const float v : m.m) {
          run.finite = run.finite && std::isfinite(v);
          run.hashes[i] = (run.hashes[i] ^ std::bit_cast<std::uint32_t>(v)) * 1099511628211u;
        }
    }
    beats += 1.0 / 30 / spb;
  }
  run.largest_allocation = zz_testing::largest_allocation();
  return run;
}

TEST(StageDance, TenMinutesDanceTheSameTwiceWithoutAllocating) {
  const dance::Library library = stage_pack();
  std::vector<play::Body> cast;
  const std::pair<float, float> members[] = {{1.0f, 0}, {1.15f, 0.2f}, {0.85f, -0.1f}};
  for (const auto& [height, lean] : members) {
    const auto model = format::read(character_file(cast_member(height, lean)).bytes());
    ASSERT_TRUE(model) << model.error().display();
    ASSERT_EQ(model->bones.size(), library.bones);
    auto body = play::Body::create(show_character::skin::Skeleton(model->bones), library);
    ASSERT_TRUE(body) << body.error();
    cast.push_back(*std::move(body));
  }

  const Performance first = dance_ten_minutes(library, cast);
  const Performance second = dance_ten_minutes(library, cast);
  EXPECT_TRUE(first.finite);
  EXPECT_EQ(first.largest_allocation, 0u);
  EXPECT_EQ(first.hashes, second.hashes);
  EXPECT_NE(first.hashes[0], first.hashes[1]) << "each dancer dances its own dance";
}

}  // namespace
