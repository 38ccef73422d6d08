// The look and effect names the three world elements offer.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/march.hpp"
#include "core/prism.hpp"
#include "core/tunnel.hpp"
#include "core/world_looks.hpp"
#include "json/read.hpp"

namespace {

using core::march::MarchWorld;
using core::prism::PrismField;
using core::tunnel::FractalTunnel;
using core::worlds::effects;
using core::worlds::looks;
using Names = std::vector<std::string_view>;

// Copies the views into a vector, since a span has no equality operator for the comparison to use.
// The characters themselves are not copied.
Names names(std::span<const std::string_view> list) { return {list.begin(), list.end()}; }

// A parse error is recorded with its message but does not end the test: the caller gets a default
// T, so the checks after it still run and may fail as well.
template <typename T>
T read(std::string_view text) {
  const auto r = json::read<T>(text, json::kTreeRoad);
  EXPECT_TRUE(r) << r.error().message;
  return r.value_or(T{});
}

// A null `held` and an empty object must read differently. Only the object takes away star, the
// last of the four looks; the seven effects stay the same, in the same order.
TEST(WorldLooks, AHeldTunnelHasNoStarLook) {
  const Names tunnel_effects{"fold", "twist", "scale", "kaleid", "zoom", "reverse", "depth_flip"};
  const auto flying = read<FractalTunnel>(R"({"held": null})");
  EXPECT_EQ(names(looks(flying)), (Names{"hex", "octa", "disc", "star"}));
  EXPECT_EQ(names(effects(flying)), tunnel_effects);
  // Held with every key at its default still counts as held.
  const auto held = read<FractalTunnel>(R"({"held": {}})");
  EXPECT_EQ(names(looks(held)), (Names{"hex", "octa", "disc"}));
  EXPECT_EQ(names(effects(held)), tunnel_effects);
}

TEST(WorldLooks, APrismFieldOffersFourLooksAndSixEffects) {
  const PrismField field;
  EXPECT_EQ(names(looks(field)), (Names{"needles", "crystals", "lenses", "spires"}));
  EXPECT_EQ(names(effects(field)), (Names{"shatter", "wave", "lens", "steps", "mirror", "depth_flip"}));
}

TEST(WorldLooks, AMarchWorldOffersOneLookAndNoEffects) {
  // Whatever its form, the world's look list is the cube alone.
  const auto world = read<MarchWorld>(R"({"form": 20})");
  EXPECT_EQ(names(looks(world)), (Names{"cube"}));
  EXPECT_TRUE(effects(world).empty());
}

}  // namespace
