// The world passes' element rows, motion row and cut, the rows the world
// director writes, the live override the stage pose gives, and the assembly
// of a frame's world rows with the live override and the dim.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "json/json.hpp"
#include "render/detail/cine/worlds/march.hpp"
#include "render/detail/cine/worlds/pass_frame.hpp"
#include "render/detail/cine/worlds/prism.hpp"
#include "render/detail/cine/worlds/rows.hpp"
#include "render/detail/cine/worlds/tunnel.hpp"
#include "small_values.hpp"

namespace render::cine {
namespace {

using core::features::MusicFrame;
using worlds::WorldRow;

// A failed read records a test failure but does not stop the test: the caller goes on with a
// default T, so later mismatches in the same test may only follow from the bad text.
template <typename T>
T record(const std::string& text) {
  auto read = json::read<T>(text, json::kTextRoad);
  EXPECT_TRUE(read) << text;
  return read.value_or(T{});
}

// A frame at `time` seconds at 120 beats a minute, well past every fade-in.
MusicFrame at(float time, float level = 0.0f) {
  // Two beats a second and four beats a bar: at(60.0f) gives beat 120 and bar 30. The one level
  // feeds all five bands, so 0 stands for silence and 1 for a full signal.
  MusicFrame music;
  music.time_s = time;
  music.tempo_bpm = 120.0f;
  music.beat = time * 2.0f;
  music.bar = music.beat / 4.0f;
  music.bass = music.high = music.sub = music.mid = music.energy = level;
  return music;
}

using render_test::kSlotPalette;

// Builds a new pass for each call, so no smoothing carries over from an earlier case and the
// drives take the given level at once. The empty WorldRow has no amount set, which leaves the
// presence from the settings in force.
std::optional<ElemU> tunnel_row(const std::string& settings, const MusicFrame& music = at(60.0f)) {
  worlds::world_tunnel::TunnelPass pass(record<core::tunnel::FractalTunnel>(settings));
  return pass.row(music, WorldRow{}, kSlotPalette);
}

// The prism's counterpart, with a new pass for each call for the same reason.
std::optional<ElemU> prism_row(const std::string& settings, const MusicFrame& music = at(60.0f)) {
  worlds::world_prism::PrismPass pass(record<core::prism::PrismField>(settings));
  return pass.row(music, WorldRow{}, kSlotPalette);
}

TEST(WorldPasses, TunnelRowClampsItsSettings) {
  // A case names its float by a pointer to member, which picks the vector of the row, and by the
  // place within that vector.
  struct Case {
    std::string settings;
    Vec4 ElemU::*field;
    std::size_t place;
    float expected;
  };
  // Values out of range are mixed with values that must pass through: spacing 0 is raised to 0.05
  // while 3 stays 3. Seed 9974 becomes 1, its remainder by 9973.
  const Case cases[] = {
      {R"({"spacing": 0})", &ElemU::a, 3, 0.05f},        {R"({"spacing": 3})", &ElemU::a, 3, 3.0f},
      {R"({"radius": 0})", &ElemU::b, 0, 0.1f},          {R"({"depth": 0})", &ElemU::b, 1, 0.1f},
      {R"({"depth": 4})", &ElemU::b, 1, 1.0f},           {R"({"line": 0})", &ElemU::f, 3, 0.002f},
      {R"({"fade": 2})", &ElemU::i, 3, 0.99f},           {R"({"lip": 0.9})", &ElemU::j, 2, 0.5f},
      {R"({"seed": 9974})", &ElemU::j, 1, 1.0f},         {R"({"held": {"start": -2}})", &ElemU::j, 3, 0.0f},
      {R"({"held": {"start": 5}})", &ElemU::j, 3, 5.0f}, {R"({"center": [1, -2]})", &ElemU::i, 1, -2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    const std::optional<ElemU> row = tunnel_row(c.settings);
    // The row is dereferenced on the next line, so a missing one has to end the test here.
    ASSERT_TRUE(row);
    EXPECT_FLOAT_EQ(((*row).*c.field)[c.place], c.expected);
  }
  const ElemU row = *tunnel_row("{}");
  EXPECT_EQ(row.a[0], 41.0f);
  EXPECT_EQ(row.a[1], 72.0f) << "rings at full quality";
  EXPECT_EQ(row.f, (Vec4{1, 0.5f, 0.25f, 0.035f})) << "the line colour is palette slot 1";
  EXPECT_EQ(row.m.c, Mat4{}.c) << "a world leaves the matrix zero";
  EXPECT_EQ(row.k, Vec4{}) << "and everything after its last field";
}

TEST(WorldPasses, PrismRowClampsItsSettingsAndGlitch) {
  struct Case {
    std::string settings;
    Vec4 ElemU::*field;
    std::size_t place;
    float expected;
  };
  // The outer radius is held at least 0.1 beyond the inner one, measured after the inner is
  // clamped: inner -1 counts as 0, so outer 0 becomes 0.1. Glitch slices stay within 2 to 32.
  const Case cases[] = {
      {R"({"spacing": 0})", &ElemU::a, 3, 0.05f},
      {R"({"inner": 3, "outer": 3.05})", &ElemU::b, 1, 3.1f},
      {R"({"inner": -1, "outer": 0})", &ElemU::b, 1, 0.1f},
      {R"({"inner": -1})", &ElemU::b, 0, 0.0f},
      {R"({"size": 0})", &ElemU::b, 2, 0.01f},
      {R"({"glitch": {"slices": 1}})", &ElemU::o, 0, 2.0f},
      {R"({"glitch": {"slices": 2}})", &ElemU::o, 0, 2.0f},
      {R"({"glitch": {"slices": 7}})", &ElemU::o, 0, 7.0f},
      {R"({"glitch": {"slices": 100}})", &ElemU::o, 0, 32.0f},
      {R"({"glitch": {"offset": 9}})", &ElemU::o, 1, 4.0f},
      {R"({"edge": 1})", &ElemU::f, 3, 0.2f},
      {R"({"lens_radius": 0})", &ElemU::k, 3, 0.5f},
      {R"({"body": 1})", &ElemU::l, 1, 0.2f},
      {R"({"near": -3})", &ElemU::l, 2, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    const std::optional<ElemU> row = prism_row(c.settings);
    ASSERT_TRUE(row);
    EXPECT_FLOAT_EQ(((*row).*c.field)[c.place], c.expected);
  }
  const ElemU row = *prism_row("{}");
  EXPECT_EQ(row.a[0], 42.0f);
  EXPECT_EQ(row.k[2], 120.0f) << "the beat position";
  EXPECT_EQ(row.p, (Vec4{120, 0, 0, 0})) << "a new glitch step every beat at rate 1";
  EXPECT_EQ(row.n, Vec4{}) << "no glitch drives while its amount is 0";
}

// With the gate shut the size is multiplied by quiet_size, 0.4 × 0.25 = 0.1. At full level the
// size is used unscaled.
TEST(WorldPasses, QuietSizeShrinksShardsUntilTheGlitchGateOpens) {
  const std::string settings = R"({"size": 0.4, "quiet_size": 0.25})";
  EXPECT_FLOAT_EQ(prism_row(settings, at(60.0f, 0.0f))->b[2], 0.1f) << "gate shut";
  EXPECT_FLOAT_EQ(prism_row(settings, at(60.0f, 1.0f))->b[2], 0.4f) << "gate open";
}

TEST(WorldPasses, VertsAndShapeNames) {
  // Quality scales the ring count: 0.5 halves the 72 rings of full quality to 36, and the vertex
  // count falls with it.
  const worlds::world_tunnel::TunnelPass tunnel(record<core::tunnel::FractalTunnel>(R"({"quality": 0.5})"));
  EXPECT_EQ(tunnel.verts(), 36u * 48u * 12u);
  EXPECT_EQ(tunnel.shape_names().size(), 4u);
  // An empty held object is enough to make the tunnel a held one, which offers three shape names
  // instead of four.
  const worlds::world_tunnel::TunnelPass held(record<core::tunnel::FractalTunnel>(R"({"held": {}})"));
  EXPECT_EQ(held.shape_names(), (std::vector<std::string_view>{"hex", "octa", "disc"}));
  // Slices times shards per slice times 72 vertices a shard: 20 × 3 × 72 = 4320.
  const worlds::world_prism::PrismPass prism(record<core::prism::PrismField>(R"({"slices": 20, "per": 3})"));
  EXPECT_EQ(prism.verts(), 20u * 3u * 72u);
  EXPECT_EQ(prism.shape_names().back(), "spires");
  const worlds::world_march::MarchPass march(core::march::MarchWorld{}, 1);
  EXPECT_EQ(march.verts(), 3u);
  EXPECT_EQ(march.shape_names(), std::vector<std::string_view>{"cube"});
}

TEST(WorldPasses, NoPresenceOrNoGainGivesNoRow) {
  EXPECT_FALSE(tunnel_row(R"({"presence": 0})"));
  EXPECT_FALSE(prism_row(R"({"presence": 0})"));
  EXPECT_FALSE(tunnel_row("{}", at(0.0f))) << "the fade-in starts at 0";
  EXPECT_FALSE(prism_row("{}", at(0.0f)));
  // With default settings and no amount set, the tunnel does give a row at this time, so the
  // missing row here comes from the amount of 0 alone.
  worlds::world_tunnel::TunnelPass pass(core::tunnel::FractalTunnel{});
  EXPECT_FALSE(pass.row(at(60.0f), WorldRow{.flags = worlds::kAmountSet, .amount = 0.0f}, kSlotPalette))
      << "the director's amount replaces the presence";
  worlds::world_march::MarchPass march(core::march::MarchWorld{}, 1);
  // A negative amount counts as no gain, just as 0 does.
  EXPECT_FALSE(march.row(at(60.0f), WorldRow{.flags = worlds::kAmountSet, .amount = -1.0f}, kSlotPalette));
}

// The tunnel's accent gain follows the smoothed high band: 1.5 × (0.4 + high × 0.8).
float smoothed_high(const ElemU& row) { return (row.g[3] / 1.5f - 0.4f) / 0.8f; }

// One pass serves the whole test, so each expectation depends on the time and level of the call
// before it. The calls must keep their order.
TEST(WorldPasses, DrivesSmoothAndSnapAfterAJumpBackOrAGap) {
  worlds::world_tunnel::TunnelPass pass(core::tunnel::FractalTunnel{});
  EXPECT_NEAR(smoothed_high(*pass.row(at(60.0f, 0.0f), {}, kSlotPalette)), 0.0f, 1e-6f) << "the first frame snaps";
  // The share of the way covered in 0.1 s with a time constant of 0.45 s, about 0.2. The high band
  // starts at 0 and heads for 1, so the smoothed value equals this share.
  const float k = 1.0f - std::exp(0.1f / -0.45f);
  EXPECT_NEAR(smoothed_high(*pass.row(at(60.1f, 1.0f), {}, kSlotPalette)), k, 1e-4f);
  EXPECT_NEAR(smoothed_high(*pass.row(at(50.0f, 0.0f), {}, kSlotPalette)), 0.0f, 1e-6f) << "a jump back snaps";
  // A gap of 0.125 s is still smoothed, which brings the value to about 0.24.
  EXPECT_NEAR(smoothed_high(*pass.row(at(50.125f, 1.0f), {}, kSlotPalette)), 1.0f - std::exp(0.125f / -0.45f), 1e-4f);
  // 50.125 and 50.375 are exact in a float, so the gap is exactly 0.25 s and tests the limit
  // itself. Smoothing would have left about 0.14 instead of 0.
  EXPECT_NEAR(smoothed_high(*pass.row(at(50.375f, 0.0f), {}, kSlotPalette)), 0.0f, 1e-6f) << "a 0.25 s gap snaps";
}

// The gain in e[3] falls to the quiet share in silence and returns to 1 at full level. A tunnel
// without held keeps its full gain in silence, as the last line checks.
TEST(WorldPasses, HeldTunnelKeepsAShareOfItsGainWhileQuiet) {
  const std::string held = R"({"held": {"quiet": 0.25}})";
  EXPECT_FLOAT_EQ(tunnel_row(held, at(60.0f, 0.0f))->e[3], 0.25f);
  EXPECT_FLOAT_EQ(tunnel_row(held, at(60.0f, 1.0f))->e[3], 1.0f);
  EXPECT_FLOAT_EQ(tunnel_row("{}", at(60.0f, 0.0f))->e[3], 1.0f);
}

// A cube of `grid` layers that turns no layer on the clock.
core::march::MarchWorld cube(int grid) {
  return record<core::march::MarchWorld>(R"({"params": {"twist_every": 0, "grid": )" + std::to_string(grid) + "}}");
}

TEST(WorldPasses, MarchRowsCarryTheFrameAndTheBlockSlots) {
  // Four layers a side make 64 blocks, the largest count that still gets slot codes. Seed 9975
  // leaves 2 when divided by 9973.
  worlds::world_march::MarchPass pass(cube(4), 9975);
  const WorldRow world{.flags = 0, .scale = 2.0f, .offset = {1, 2, 3}};
  const ElemU row = *pass.row(at(10.0f), world, kSlotPalette);
  EXPECT_EQ(row.a, (Vec4{43, 0, 2, 2})) << "kind, form, seed mod 9973, pitch";
  EXPECT_EQ(row.b, (Vec4{1, 2, 3, 1}));
  EXPECT_EQ(row.k[1], 10.0f);
  EXPECT_EQ(row.k[3], 4.0f) << "grid";
  EXPECT_EQ(row.f, (Vec4{1, 0.5f, 0.25f, 0})) << "the tile colour";
  // The motion row is built from the frame that row() saved, so extra() has to come after row().
  // Taking it empties the save, and a second call gives nothing until another row is made.
  const ElemU motion = *pass.extra();
  EXPECT_FALSE(pass.extra()) << "the saved frame is used once";
  EXPECT_EQ(motion.p[3], 1.0f);
  EXPECT_EQ(motion.n, (Vec4{-1, 0, 0, 0})) << "no turn runs";
  // Two codes near the ends of the block list are compared with the cube's own state: block 1, and
  // block 63, the last of 4 × 4 × 4.
  EXPECT_EQ(motion.m.c[0][1], pass.motion().cube().code(1));
  EXPECT_EQ(motion.l[3], pass.motion().cube().code(63));

  // Five layers a side make 125 blocks, more than the row has room for, so p[3] turns to 0 and the
  // matrix stays zero.
  worlds::world_march::MarchPass big(cube(5), 1);
  ASSERT_TRUE(big.row(at(10.0f), {}, kSlotPalette));
  const ElemU none = *big.extra();
  EXPECT_EQ(none.p[3], 0.0f);
  EXPECT_EQ(none.m.c, Mat4{}.c) << "no slot codes for more than 64 blocks";

  worlds::world_march::MarchPass turning(core::march::MarchWorld{}, 1);
  ASSERT_TRUE(turning.row(at(10.0f), {}, kSlotPalette));
  // A running turn puts a value of 0 or more in n[0], where -1 means that no turn runs.
  EXPECT_GE(turning.extra()->n[0], 0.0f) << "the clock turns a layer every beat by default";
}

TEST(WorldPasses, MarchCutStartsAtTheShotsBeatAndRowReusesItsFrame) {
  // The preset fires on beats 2, 6, 10 and so on. At 0.5 s the beat is 1 and nothing has fired; at
  // 1.5 s it is 3, so the latest firing was on beat 2.
  const std::string settings = R"({"params": {"twist_every": 0}, "drives": [
      {"to": "preset", "every": 4, "offset": 2, "presets": ["near"]}],
      "presets": {"near": {"shot": {"lens": 85}}}})";
  worlds::world_march::MarchPass pass(record<core::march::MarchWorld>(settings), 1);
  worlds::world_march::MarchPass twin(record<core::march::MarchWorld>(settings), 1);
  EXPECT_FALSE(pass.cut(at(0.5f))) << "no preset fired yet";
  // Takes the twin through the same earlier time as the pass, whose cut() was asked at 0.5 s.
  // Without it the two would reach 1.5 s with different histories and their rows could differ.
  twin.row(at(0.5f), {}, kSlotPalette);
  const std::optional<worlds::Cut> cut = pass.cut(at(1.5f));
  ASSERT_TRUE(cut);
  EXPECT_FLOAT_EQ(cut->lens, 85.0f);
  ASSERT_TRUE(cut->pose);
  EXPECT_FLOAT_EQ(cut->start_beat, 2.0f) << "the beat the preset fired on";
  EXPECT_EQ(pass.cut(at(1.5f)), cut) << "the cached frame serves a second ask";
  const ElemU row = *pass.row(at(1.5f), {}, kSlotPalette);
  const ElemU fresh = *twin.row(at(1.5f), {}, kSlotPalette);
  // Compares the rows byte for byte, so a frame advanced a second time by row() after cut() would
  // show in any field that it changed.
  EXPECT_EQ(std::memcmp(&row, &fresh, sizeof row), 0) << "the row of a cut frame is the row the frame gives";
}

// A pass that records the row it is handed and returns chosen rows.
class FakePass final : public worlds::WorldPass {
 public:
  // The pass borrows the record and does not own it: the vector must outlive the pass.
  FakePass(bool shows, bool extra, std::vector<WorldRow>* seen) : shows_(shows), extra_(extra), seen_(seen) {}
  std::uint32_t verts() const override { return 5; }
  std::vector<std::string_view> shape_names() const override { return {}; }
  std::optional<ElemU> row(const MusicFrame&, const WorldRow& world, const worlds::Palette&) override {
    // Recorded before the check, so a pass that shows nothing still leaves the row it was handed.
    seen_->push_back(world);
    if (!shows_) return std::nullopt;
    ElemU row{};
    row.a[0] = 99.0f;
    return row;
  }
  // Answers on every call and whether or not row() gave anything. That lets a test see that the
  // assembly itself leaves out the extra row of a hidden world.
  std::optional<ElemU> extra() override {
    if (!extra_) return std::nullopt;
    ElemU row{};
    row.a[0] = 100.0f;
    return row;
  }

 private:
  bool shows_, extra_;
  std::vector<WorldRow>* seen_;
};

// The list and the rows run in parallel. Element numbers are twice the position, so world 1 is
// element 2 and an override looked up by position would reach the wrong world.
worlds::Worlds fakes(const std::vector<std::pair<bool, bool>>& passes, std::vector<WorldRow>* seen) {
  worlds::Worlds w;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    w.list.push_back(
        {worlds::WorldKind::Prism, std::make_unique<FakePass>(passes[i].first, passes[i].second, seen), i * 2});
    w.rows.push_back(WorldRow{.id = 40 + i, .flags = worlds::kAmountSet, .amount = 0.8f, .spare = 3.0f});
  }
  return w;
}

TEST(WorldPasses, AssemblyGivesIdsInstancesAndTheExtraRowRightAfter) {
  std::vector<WorldRow> seen;
  worlds::Worlds w = fakes({{true, false}, {true, true}, {true, false}}, &seen);
  w.mode = 0;
  // Element 2 belongs to the second world. Gain 1, scale 1 and no offset are neutral, which leaves
  // the extra value as the mark to look for.
  w.overrides[2] = {.gain = 1.0f, .modifiers = {1, 0, 0, 0}, .extra = 0.75f};
  // Two rows stand in the table beforehand, so the first world's row must land at index 2 and the
  // existing ones must be kept.
  std::vector<ElemU> table(2);
  EXPECT_EQ(worlds::world_pass_rows(w, at(1.0f), table, kSlotPalette), 7u + 3 * 29);
  ASSERT_EQ(table.size(), 6u);
  // Ids begin at 7 and go up by 29 for each world; the returned 94 is the next free one. Table row
  // 4 is skipped below because it holds the second world's extra row.
  const std::uint32_t ids[] = {7, 36, 65};
  const std::size_t rows[] = {2, 3, 5};
  for (std::size_t i = 0; i < 3; ++i) {
    // The id is kept as the bits of an integer inside a float field, so it has to be read back by
    // bit cast and not by conversion.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(table[rows[i]].gx[1]), ids[i]);
    EXPECT_EQ(w.instances[i], (worlds::WorldInstance{worlds::WorldKind::Prism, 5, std::uint32_t(rows[i])}));
  }
  EXPECT_EQ(table[3].gx[0], 0.75f) << "the override slot's extra value";
  EXPECT_EQ(table[2].gx[0], 0.0f);
  EXPECT_EQ(table[4].a[0], 100.0f) << "the extra row follows its world's row";
  EXPECT_EQ(table[4].gx, Vec4{});
}

TEST(WorldPasses, AWorldWithoutARowAddsNoInstanceButTakesItsId) {
  std::vector<WorldRow> seen;
  // The first world is hidden yet offers an extra row, which must not reach the table. The second
  // still gets 36, so ids do not shift when a world disappears.
  worlds::Worlds w = fakes({{false, true}, {true, false}}, &seen);
  std::vector<ElemU> table;
  worlds::world_pass_rows(w, at(1.0f), table, kSlotPalette);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(table[0].gx[1]), 36u);
  EXPECT_EQ(w.instances.size(), 1u);
}

TEST(WorldPasses, DimScalesTheAmountThePassReceives) {
  std::vector<WorldRow> seen;
  worlds::Worlds w = fakes({{true, false}}, &seen);
  w.dim = 0.5f;
  std::vector<ElemU> table;
  worlds::world_pass_rows(w, at(1.0f), table, kSlotPalette);
  // 0.8 × 0.5. The recorded rows are indexed by call, one for each assembly.
  EXPECT_FLOAT_EQ(seen.at(0).amount, 0.4f);
  // Clearing the flag makes the stored 0.8 meaningless: the dim is applied to 1, and the flag is
  // set on the copy handed over so that the pass uses the result.
  w.rows[0].flags = 0;
  worlds::world_pass_rows(w, at(1.0f), table, kSlotPalette);
  EXPECT_FLOAT_EQ(seen.at(1).amount, 0.5f) << "an unset amount counts as 1";
  EXPECT_EQ(seen.at(1).flags, worlds::kAmountSet);
  // A dim of 0 means that there is no dim, not that the world is dark.
  w.dim = 0.0f;
  worlds::world_pass_rows(w, at(1.0f), table, kSlotPalette);
  EXPECT_EQ(seen.at(2).flags, 0u) << "without a dim the row is handed on as it is";
}

TEST(WorldPasses, OverrideRules) {
  struct Case {
    std::string name;
    std::uint8_t mode;
    std::size_t element;
    std::uint32_t flags;
    float gain;
    WorldRow expected;
  };
  const WorldRow base{.id = 5, .second = 6, .flags = 0, .amount = 0.5f, .spare = 3, .scale = 2, .offset = {1, 1, 1}};
  const WorldRow set{.id = 5, .second = 6, .flags = 1, .amount = 0.5f, .spare = 3, .scale = 2, .offset = {1, 1, 1}};
  // The override multiplies the scale, 2 × 2 = 4, and adds to the offset: 1 + 0.5, 1 - 0.5 and 1 +
  // 2. The gain gives 0.9 × 0.5 = 0.45 on a set amount and stands alone on an unset one. Slot 47
  // is the last that takes effect.
  const Case cases[] = {
      {"mode 2 leaves the row", 2, 0, 1, 0.9f, set},
      {"slot 48 leaves the row", 0, 48, 1, 0.9f, set},
      {"gain times the set amount", 0, 0, 1, 0.9f, {5, 6, 1, 0.45f, 3, 4, {1.5f, 0.5f, 3}}},
      {"gain alone when unset", 1, 47, 0, 0.9f, {5, 6, 1, 0.9f, 3, 4, {1.5f, 0.5f, 3}}},
      {"clamped to 1", 0, 0, 0, 1.7f, {5, 6, 1, 1.0f, 3, 4, {1.5f, 0.5f, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<WorldRow> seen;
    worlds::Worlds w = fakes({{true, false}}, &seen);
    w.mode = c.mode;
    w.list[0].element = c.element;
    w.rows[0] = c.flags ? set : base;
    // The remainder keeps the write for element 48 inside the table. The row must still come back
    // unchanged, since the lookup may not wrap in this way.
    w.overrides[c.element % worlds::kOverrideSlots] = {.gain = c.gain, .modifiers = {2, 0.5f, -0.5f, 2}};
    const WorldRow got = worlds::world_pass_row(w, 0);
    // 28 bytes run from the flags to the end of the offset: flags, amount, spare and scale at 4
    // bytes each, then three floats of offset. This relies on those fields lying together in that
    // order.
    EXPECT_EQ(std::memcmp(&got.flags, &c.expected.flags, 28), 0)
        << got.flags << " " << got.amount << " " << got.scale << " " << got.offset[0];
    EXPECT_EQ(got.id, 5u);
    EXPECT_EQ(got.second, 6u);
  }
}

TEST(WorldPasses, TheStagePosesElementsAreTheWorldsLiveOverride) {
  worlds::Worlds w;
  worlds::pose_world_overrides(w, prep::PoseBlock{});
  EXPECT_EQ(w.mode, worlds::kNoOverride) << "no element poses, no override";
  prep::PoseBlock pose;
  // Creating the elements makes them all neutral; one is then changed, so slot 0 can show what an
  // untouched element gives.
  pose.elements.emplace();
  (*pose.elements)[3] = {.visible = 0.25f, .scale = 2.0f, .offset = {1, 2, 3}, .yaw = 30.0f, .further = {7, 8, 9}};
  worlds::pose_world_overrides(w, pose);
  EXPECT_EQ(w.mode, 0u);
  const worlds::OverrideSlot& slot = w.overrides[3];
  EXPECT_EQ(slot.gain, 0.25f);
  // The scale comes first and the offset after it, the order in which the override rules apply
  // them.
  EXPECT_EQ(slot.modifiers, (std::array{2.0f, 1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(slot.unused, 30.0f);
  EXPECT_EQ(slot.extra, 7.0f) << "handed to the world's program";
  EXPECT_EQ(w.overrides[0].gain, 1.0f) << "a neutral element pose shows its world whole";
  EXPECT_EQ(w.overrides[0].modifiers, (std::array{1.0f, 0.0f, 0.0f, 0.0f}));
  // The same worlds object is used again, so this checks that an earlier override is cleared and
  // not left standing.
  worlds::pose_world_overrides(w, prep::PoseBlock{});
  EXPECT_EQ(w.mode, worlds::kNoOverride) << "and the override ends with them";
}

}  // namespace
}  // namespace render::cine
