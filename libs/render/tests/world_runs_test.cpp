// The scene's world runs as a scene switch makes them: each world on a copy
// of its record under a run seed of its own, with its first effect bar
// rounded, and every world on a fresh row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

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
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t expected_seed(std::uint64_t own, std::uint64_t scene) {
  const std::uint64_t a = step(own ^ 0x5EEDF00D00000000ull);
  return step(((a << 32) | (a >> 32)) ^ scene);
}

using render_test::kSlotPalette;

// The pass's row a minute in, as bytes.
std::vector<std::byte> row_of(worlds::WorldPass& pass) {
  const std::optional<ElemU> row = pass.row(prep_music::music_at(60.0f, 30.0f), WorldRow{}, kSlotPalette);
  EXPECT_TRUE(row);
  std::vector<std::byte> bytes(sizeof(ElemU));
  if (row) std::memcpy(bytes.data(), &*row, sizeof(ElemU));
  return bytes;
}

TEST(WorldRuns, RunSeedsMixTheRecordsSeedUnderTheScenesSeed) {
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {
      {0, 0}, {5, 7}, {7, 5}, {0xFFFFFFFFFFFFFFFFull, 1}, {0x5EEDF00D00000000ull, 0x123456789ABCDEFull}};
  for (const auto& [own, scene] : cases)
    EXPECT_EQ(worlds::world_run_seed(own, scene), expected_seed(own, scene)) << own << " under " << scene;
  EXPECT_NE(worlds::world_run_seed(5, 7), worlds::world_run_seed(7, 5)) << "the two seeds are not interchangeable";
}

TEST(WorldRuns, TheFirstEffectBarIsRoundedUpToAWholePhrase) {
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
  tunnel_run.fx.first = 8.0f;
  worlds::world_tunnel::TunnelPass tunnel_want(tunnel_run), tunnel_own(tunnel);
  const auto tunnel_row = row_of(*built.list[0].pass);
  EXPECT_EQ(tunnel_row, row_of(tunnel_want));
  EXPECT_NE(tunnel_row, row_of(tunnel_own)) << "the record's own seed is not the run's";

  core::prism::PrismField prism_run = prism;
  prism_run.seed = expected_seed(11, 99);
  prism_run.fx.first = 4.0f;
  worlds::world_prism::PrismPass prism_want(prism_run);
  EXPECT_EQ(row_of(*built.list[1].pass), row_of(prism_want));

  worlds::world_march::MarchPass march_want(core::march::MarchWorld{}, expected_seed(0, 99));
  worlds::world_march::MarchPass march_scene(core::march::MarchWorld{}, 99);
  const auto march_row = row_of(*built.list[2].pass);
  EXPECT_EQ(march_row, row_of(march_want));
  EXPECT_NE(march_row, row_of(march_scene)) << "a march world runs under its run seed, not the scene's";
}

// A scene switch follows rows the director of the scene before wrote (its
// presence, pick and offsets): none of them may reach the next scene's worlds,
// whether they keep their places, grow in number or shrink.
TEST(WorldRuns, EverySceneStartsItsWorldsOnFreshRows) {
  const WorldRow fresh{.spare = 0.0f, .scale = 1.0f};
  const WorldRow used[] = {
      WorldRow{.id = 3, .second = 2, .flags = worlds::kAmountSet, .amount = 0.4f, .scale = 2.0f},
      WorldRow{.id = 4, .amount = 0.9f, .spare = 0.5f, .offset = {1.0f, 2.0f, 3.0f}},
  };
  core::scene::Scene two;
  two.elements = {core::tunnel::FractalTunnel{}, core::prism::PrismField{}};
  core::scene::Scene three = two;
  three.elements.push_back(core::march::MarchWorld{});
  core::scene::Scene one;
  one.elements = {core::prism::PrismField{}};
  core::scene::Scene swapped;
  swapped.elements = {core::prism::PrismField{}, core::tunnel::FractalTunnel{}};
  const core::scene::Scene none;

  const struct {
    const char* name;
    const core::scene::Scene& next;
    std::vector<WorldKind> kinds;
  } cases[] = {
      {"the same scene again", two, {WorldKind::Tunnel, WorldKind::Prism}},
      {"worlds in other places", swapped, {WorldKind::Prism, WorldKind::Tunnel}},
      {"one world more", three, {WorldKind::Tunnel, WorldKind::Prism, WorldKind::March}},
      {"one world fewer", one, {WorldKind::Prism}},
      {"no worlds", none, {}},
  };
  for (const auto& c : cases) {
    worlds::Worlds w;
    worlds::rebuild_worlds(w, two);
    ASSERT_EQ(w.rows.size(), 2u) << c.name;
    for (const WorldRow& row : w.rows) EXPECT_EQ(row, fresh) << c.name;
    w.rows.assign(std::begin(used), std::end(used));

    worlds::rebuild_worlds(w, c.next);
    ASSERT_EQ(w.list.size(), c.kinds.size()) << c.name;
    ASSERT_EQ(w.rows.size(), c.kinds.size()) << c.name << ": one row per world";
    for (std::size_t i = 0; i < c.kinds.size(); ++i) {
      EXPECT_EQ(w.list[i].kind, c.kinds[i]) << c.name << ", world " << i;
      EXPECT_EQ(w.rows[i], fresh) << c.name << ", world " << i << " starts on a fresh row";
    }
  }
}

}  // namespace
}  // namespace render::cine
