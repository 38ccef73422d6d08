// The scene's world runs as a scene switch makes them: each world on a copy
// of its record under a run seed of its own, with its first effect bar
// rounded, and the rows of the worlds that keep their place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/bggrid.hpp"
#include "prep_music.hpp"
#include "render/detail/cine/worlds/march.hpp"
#include "render/detail/cine/worlds/prism.hpp"
#include "render/detail/cine/worlds/rebuild_worlds.hpp"
#include "render/detail/cine/worlds/tunnel.hpp"
#include "small_values.hpp"

namespace render::cine {
namespace {

using worlds::WorldKind;
using worlds::WorldRow;

// One SplitMix64 step written out, so the seeds below do not lean on the
// library's own helpers.
std::uint64_t step(std::uint64_t z) {
  // The sums and products wrap modulo 2^64, which unsigned arithmetic defines, so the result is
  // the same on any platform.
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The record's seed goes through two steps and the scene's seed through one. The first step's
// halves are swapped, then the scene's seed is xored in before the second step. That unequal
// treatment is why swapping the two arguments gives another run seed.
std::uint64_t expected_seed(std::uint64_t own, std::uint64_t scene) {
  const std::uint64_t a = step(own ^ 0x5EEDF00D00000000ull);
  return step(((a << 32) | (a >> 32)) ^ scene);
}

using render_test::kSlotPalette;

// The pass's row a minute in, as bytes.
std::vector<std::byte> row_of(worlds::WorldPass& pass) {
  // The music and the row passed in are the same for each pass, so two results can differ only by
  // what the passes were built from.
  const std::optional<ElemU> row = pass.row(prep_music::music_at(60.0f, 30.0f), WorldRow{}, kSlotPalette);
  // An ASSERT would not compile here, since it returns without a value. A missing row is reported,
  // then the zeroed bytes are returned and the empty optional is not read.
  EXPECT_TRUE(row);
  std::vector<std::byte> bytes(sizeof(ElemU));
  if (row) std::memcpy(bytes.data(), &*row, sizeof(ElemU));
  return bytes;
}

TEST(WorldRuns, RunSeedsMixTheRecordsSeedUnderTheScenesSeed) {
  // The last pair's own seed equals the constant it is xored with, so the first step starts from
  // 0.
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {
      {0, 0}, {5, 7}, {7, 5}, {0xFFFFFFFFFFFFFFFFull, 1}, {0x5EEDF00D00000000ull, 0x123456789ABCDEFull}};
  for (const auto& [own, scene] : cases)
    EXPECT_EQ(worlds::world_run_seed(own, scene), expected_seed(own, scene)) << own << " under " << scene;
  EXPECT_NE(worlds::world_run_seed(5, 7), worlds::world_run_seed(7, 5)) << "the two seeds are not interchangeable";
}

TEST(WorldRuns, TheFirstEffectBarIsRoundedUpToAWholePhrase) {
  // A phrase is four bars: 13 lies between 12 and 16 and becomes 16, while 4 is already whole and
  // stays. Negative values and NaN both give bar 0.
  const std::pair<float, float> cases[] = {{-3.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 4.0f}, {4.0f, 4.0f},
                                           {4.01f, 8.0f}, {13.0f, 16.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& [first, bar] : cases) EXPECT_EQ(worlds::world_run_first_bar(first), bar) << first;
}

TEST(WorldRuns, EachWorldRunsOnItsSeededCopyInElementOrder) {
  core::tunnel::FractalTunnel tunnel;
  tunnel.seed = 5;
  tunnel.fx.first = 5.0f;
  core::prism::PrismField prism;
  prism.seed = 11;
  core::scene::Scene scene;
  scene.seed = 99;
  // The background grid at index 0 is no world, so it gets no entry in the list, yet it still
  // counts as an element: the worlds report elements 1, 2 and 3.
  scene.elements = {core::bggrid::BgGrid{}, tunnel, prism, core::march::MarchWorld{}};

  worlds::Worlds built;
  worlds::rebuild_worlds(built, scene);
  ASSERT_EQ(built.list.size(), 3u);
  const WorldKind kinds[] = {WorldKind::Tunnel, WorldKind::Prism, WorldKind::March};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(built.list[i].kind, kinds[i]) << i;
    EXPECT_EQ(built.list[i].element, i + 1) << i;
  }

  core::tunnel::FractalTunnel tunnel_run = tunnel;
  tunnel_run.seed = expected_seed(5, 99);
  // The record's first bar of 5 rounds up to 8. Leaving out either this or the seed would make the
  // expected pass differ from the run.
  tunnel_run.fx.first = 8.0f;
  worlds::world_tunnel::TunnelPass tunnel_want(tunnel_run), tunnel_own(tunnel);
  const auto tunnel_row = row_of(*built.list[0].pass);
  EXPECT_EQ(tunnel_row, row_of(tunnel_want));
  EXPECT_NE(tunnel_row, row_of(tunnel_own)) << "the record's own seed is not the run's";

  core::prism::PrismField prism_run = prism;
  prism_run.seed = expected_seed(11, 99);
  // The record's own first bar was left at its default, and 4 is what rounding makes of it.
  prism_run.fx.first = 4.0f;
  worlds::world_prism::PrismPass prism_want(prism_run);
  EXPECT_EQ(row_of(*built.list[1].pass), row_of(prism_want));

  // The march pass takes its seed as a separate argument. The expected run seed mixes 0 as the
  // world's own seed with the scene's 99.
  worlds::world_march::MarchPass march_want(core::march::MarchWorld{}, expected_seed(0, 99));
  worlds::world_march::MarchPass march_scene(core::march::MarchWorld{}, 99);
  const auto march_row = row_of(*built.list[2].pass);
  EXPECT_EQ(march_row, row_of(march_want));
  EXPECT_NE(march_row, row_of(march_scene)) << "a march world runs under its run seed, not the scene's";
}

TEST(WorldRuns, RunsThatKeepTheirPlaceKeepTheirRows) {
  core::scene::Scene two;
  two.elements = {core::tunnel::FractalTunnel{}, core::prism::PrismField{}};
  worlds::Worlds w;
  worlds::rebuild_worlds(w, two);
  ASSERT_EQ(w.rows.size(), 2u);
  // Spelling out spare and scale pins the default values themselves, which a comparison with
  // WorldRow{} could not do.
  for (const WorldRow& row : w.rows) EXPECT_EQ(row, (WorldRow{.spare = 0.0f, .scale = 1.0f}));
  // Both rows get values unlike the defaults, so a rebuild that reset them would show.
  w.rows[0] = WorldRow{.id = 3, .flags = worlds::kAmountSet, .amount = 0.4f, .scale = 2.0f};
  w.rows[1] = WorldRow{.id = 4, .amount = 0.9f};

  core::scene::Scene three = two;
  three.elements.push_back(core::march::MarchWorld{});
  // Rebuilding into the same Worlds is what carries rows over; places 0 and 1 still exist, and
  // place 2 is new.
  worlds::rebuild_worlds(w, three);
  ASSERT_EQ(w.rows.size(), 3u);
  EXPECT_EQ(w.rows[0], (WorldRow{.id = 3, .flags = worlds::kAmountSet, .amount = 0.4f, .scale = 2.0f}));
  EXPECT_EQ(w.rows[1], (WorldRow{.id = 4, .amount = 0.9f}));
  EXPECT_EQ(w.rows[2], WorldRow{}) << "a new run starts fresh";

  core::scene::Scene one;
  one.elements = {core::prism::PrismField{}};
  // Rows go by place and not by kind. The prism held place 1 with id 4, but now sits at place 0
  // and so takes over id 3, the row the tunnel had.
  worlds::rebuild_worlds(w, one);
  ASSERT_EQ(w.rows.size(), 1u);
  EXPECT_EQ(w.rows[0].id, 3u) << "the first place keeps its row whatever world now holds it";
  ASSERT_EQ(w.list.size(), 1u);
  EXPECT_EQ(w.list[0].kind, WorldKind::Prism);
}

}  // namespace
}  // namespace render::cine
