// The battle scene on lavapipe: one tinted quad, the words composite, the
// rebuild allowance of the strip and cards, the big-gift sheet, and a whole
// frame of a battle drawn headless over a dark picture.
#include "renderer/battle3d/battle_scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include "picture_decode/png_rgba.hpp"
#include "stage_gpu.hpp"
#include "test_support/hang_wait.hpp"

namespace renderer::battle3d {
namespace {

using stage_overlay::model::BattleState;
using stage_overlay::model::Element;
using stage_overlay::model::Kind;
using stage_overlay::model::OverlayLayout;
using stage_overlay::model::Side;
using stage_overlay::model::Supporter;
using stage_overlay::model::Team;

// A fixed wall clock in milliseconds, passed to each render by default. Battle ends and gift times
// are set relative to it, so countdowns and burst positions come out the same however slowly the
// test runs.
constexpr std::uint64_t kNow = 1'700'000'000'000;

// Linear light to the byte an sRGB target stores, so expected colours can be worked out in the
// shader's linear space. The short linear piece covers the darkest values, and clamping comes
// before scaling so a value above 1 gives 255. Example: 0.5 encodes to about 0.735, which is 188.
std::uint8_t srgb_byte(double linear) {
  const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(std::clamp(encoded, 0.0, 1.0) * 255));
}

// Signed ints rather than bytes, so that sums and differences of channels in the checks cannot
// wrap.
struct Rgba {
  int r, g, b, a;
};
// Pixels read back carry red in the top byte and alpha in the lowest: 0xFF800040 gives 255, 128,
// 0, 64.
Rgba rgba(std::uint32_t pixel) {
  return {static_cast<int>(pixel >> 24), static_cast<int>((pixel >> 16) & 255), static_cast<int>((pixel >> 8) & 255),
          static_cast<int>(pixel & 255)};
}

// Sample links give pictures of one colour each; other links fail.
std::optional<std::vector<std::uint8_t>> solid_fetch(const std::string& link) {
  static const std::map<std::string, std::array<std::uint8_t, 3>> kColours{
      {"sample:1", {0, 200, 0}}, {"sample:2", {220, 220, 0}}, {"sample:3", {0, 0, 255}}, {"sample:4", {255, 255, 255}}};
  const auto found = kColours.find(link);
  if (found == kColours.end()) return std::nullopt;
  // Every byte starts at 255 and the loop overwrites three of each four, so the alpha stays
  // opaque.
  std::vector<std::uint8_t> bytes(224 * 224 * 4, 255);
  for (std::size_t i = 0; i < bytes.size(); i += 4) std::copy(found->second.begin(), found->second.end(), &bytes[i]);
  return bytes;
}

// Words that are always built and that fill the words target with one HDR colour.
class FloodWords final : public WordText {
 public:
  // The colour is linear and may go above 1, which lets a test look at how the composite maps
  // bright values down.
  explicit FloodWords(gpu::Color colour) : colour_(colour) {}
  // What the scene passed in, in call order. The lists are public because a test reads them
  // through a raw pointer while the scene owns the object.
  std::vector<float> kicks;
  std::vector<std::string> prepared;

  void set(const core::text::TextCue&) override {}
  void prepare(const core::text::Text& text) override { prepared.push_back(text.text); }
  void wait() override {}
  void update(const gpu::Gpu&, const core::features::MusicFrame& frame, const Palette&) override {
    kicks.push_back(frame.kick);
  }
  // Ready from the start, so a test can check the words in its very first frame without waiting
  // for glyphs to be built.
  bool ready() const override { return true; }
  void draw_site(const gpu::Gpu&, gpu::CommandEncoder& encoder, const SiteFrame&, TargetSize,
                 const gpu::TextureView& colour, const gpu::TextureView&) override {
    // The pass has no draw calls: the clear on load does the filling, so each pixel of the words
    // target holds the same colour whatever the site.
    encoder.begin_render_pass({"flood", {{&colour, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, colour_}}}).end();
  }

 private:
  gpu::Color colour_;
};

// Position and size are fractions of the canvas, not pixels. The element is visible unless the
// test changes that afterwards.
Element element(std::string id, Kind::Id kind, float x, float y, float w, float h) {
  Element e;
  e.id = std::move(id);
  e.kind = kind;
  e.x = x, e.y = y, e.w = w, e.h = h;
  e.visible = true;
  e.color = "#ffffff";
  return e;
}

// The canvas is 16:9, the aspect that the whole-battle test passes to card_row to find a card
// again. A change here has to be made there too.
OverlayLayout layout_of(std::vector<Element> elements) {
  OverlayLayout layout;
  layout.v = 1;
  layout.canvas.w = 1920;
  layout.canvas.h = 1080;
  layout.elements = std::move(elements);
  return layout;
}

Supporter supporter(std::string name, double score, std::string avatar = {}) {
  Supporter s;
  s.name = std::move(name);
  s.score = score;
  s.avatar = std::move(avatar);
  return s;
}

Team team(Side side, double score, std::vector<Supporter> top = {}) {
  Team t;
  t.side = side;
  t.score = score;
  t.name = side == Side::Left ? "Ann" : "Bo";
  t.top = std::move(top);
  return t;
}

// An active battle with a minute left at kNow, so the timer is outside its last ten seconds unless
// a test moves the end.
BattleState battle_of(std::vector<Team> teams) {
  BattleState battle;
  battle.active = true;
  battle.battle_id = "b1";
  battle.ends_at_ms = static_cast<double>(kNow) + 60000;
  battle.teams = std::move(teams);
  return battle;
}

// The first row has everything needed and is due. Each later row takes away or changes one
// condition, so a failing row names the condition that is not respected. A null battle stands for
// no battle, which is a different case from one that is present but ended.
TEST(BattleSceneDueTest, OnlyAnActiveBattleOverAWorldInThe3dStyle) {
  BattleState active = battle_of({});
  BattleState ended = active;
  ended.active = false;
  struct Case {
    const char* name;
    bool screens;
    BattleStyle style;
    const BattleState* battle;
    bool world, layout, due;
  };
  const Case cases[] = {
      {"all there", true, BattleStyle::ThreeD, &active, true, true, true},
      {"battle screens off", false, BattleStyle::ThreeD, &active, true, true, false},
      {"flat style", true, BattleStyle::Flat, &active, true, true, false},
      {"classic style", true, BattleStyle::Classic, &active, true, true, false},
      {"no battle", true, BattleStyle::ThreeD, nullptr, true, true, false},
      {"ended battle", true, BattleStyle::ThreeD, &ended, true, true, false},
      {"no world", true, BattleStyle::ThreeD, &active, false, true, false},
      {"no layout", true, BattleStyle::ThreeD, &active, true, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(battle_scene_due(c.screens, c.style, c.battle, c.world, c.layout), c.due) << c.name;
}

// The usual path is srgb_target, then cleared_view to give it a known background, then scene and
// one or more render calls, and last a look at the quads or the pixels. The scene keeps its cards,
// sheets and gift start between renders, so the order and number of calls matter.
class BattleSceneTest : public StageGpuTest {
 protected:
  // The target encodes on store: shaders and clear colours work in linear values, and the bytes
  // read back are compared through srgb_byte.
  static gpu::Texture srgb_target(std::uint32_t width, std::uint32_t height) {
    return target(width, height, gpu::TextureFormat::Rgba8UnormSrgb);
  }
  // The clear is submitted before the view is returned, so a scene that draws over it finds the
  // colour in place. Calling it again on a used target wipes the earlier picture.
  static gpu::TextureView cleared_view(const gpu::Texture& target, gpu::Color colour) {
    auto view = target.create_view();
    EXPECT_TRUE(view);
    auto encoder = gpu().device.create_command_encoder();
    encoder.begin_render_pass({"clear", {{&*view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, colour}}}).end();
    EXPECT_TRUE(gpu().queue.submit(*encoder.finish()));
    return *view;
  }
  // Without a word factory the scene makes its own word layers, which the whole-battle test needs
  // for real glyphs. Pictures come from solid_fetch in either case.
  static std::unique_ptr<BattleScene> scene(std::function<std::unique_ptr<WordText>()> words = {}) {
    auto made = BattleScene::create(gpu(), {solid_fetch, std::move(words)});
    EXPECT_TRUE(made) << made.error();
    return std::move(*made);
  }
  // The music time is fixed at 3 s while `now` can move, so frames of one test differ only by wall
  // clock, layout and battle. A failed ASSERT here leaves this helper alone; the calling test goes
  // on.
  static void render(BattleScene& scene, const gpu::TextureView& view, std::uint32_t width, std::uint32_t height,
                     const OverlayLayout& layout, const BattleState& battle, bool blocking, std::uint64_t now = kNow) {
    core::features::MusicFrame frame;
    frame.time_s = 3;
    auto drawn = scene.render(gpu(), view, width, height, layout, battle, frame, now, blocking);
    ASSERT_TRUE(drawn) << drawn.error();
  }
};

// Draws with the battle's quad pipeline directly, without a scene, so a wrong result points at the
// shader, the uniforms or the blending rather than at layout.
TEST_F(BattleSceneTest, OneTintedQuad) {
  auto programs = make_battle_programs(gpu().device);
  ASSERT_TRUE(programs) << programs.error();
  constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};
  auto white = card_texture(gpu(), 1, 1, kWhite);
  ASSERT_TRUE(white);
  auto quads = make_battle_quads(gpu().device, programs->group_layout, *white, programs->sampler, 2);
  ASSERT_TRUE(quads);
  // The right half of the view, facing the viewer.
  ASSERT_TRUE(write_battle_quad(*quads, gpu().queue, 1, multiply(translation(0.5f, 0, 0.5f), scaling(1, 2, 1)),
                                scaling(1, 1, 1), {1, 0.5f, 0, 1}, kWholeTexture));
  // Writing a slot is what marks it as used; its neighbour must stay untouched.
  EXPECT_FALSE((*quads)[0].used);
  EXPECT_TRUE((*quads)[1].used);

  const gpu::Texture target = srgb_target(8, 4);
  const gpu::TextureView view = cleared_view(target, {0, 0, 0, 1});
  auto encoder = gpu().device.create_command_encoder();
  // Load keeps the black from cleared_view, which is what the left half is compared with.
  auto pass = encoder.begin_render_pass({"quad", {{&view, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}}}});
  pass.set_pipeline(programs->quads);
  pass.set_bind_group(0, (*quads)[1].group);
  // Six vertices make two triangles. No vertex buffer is bound, so the shader has to derive the
  // corners from the vertex index.
  pass.draw(6);
  pass.end();
  ASSERT_TRUE(gpu().queue.submit(*encoder.finish()));

  const auto pixels = StageGpuTest::pixels(target);
  // The light expected on a quad facing the viewer, about 0.946. Times the tint over a white
  // texture, red becomes 249 and green, at half of it, 183 after encoding.
  const double shade = 0.72 + 0.28 * 0.808122;
  for (std::uint32_t y = 0; y < 4; ++y) {
    // The quad's edge lies at column 4 of 8. Columns 1 and 6 are well clear of it, so edge
    // coverage cannot affect the result.
    const Rgba left = rgba(pixels[y * 8 + 1]);
    EXPECT_EQ(left.r + left.g + left.b, 0);
    const Rgba right = rgba(pixels[y * 8 + 6]);
    EXPECT_NEAR(right.r, srgb_byte(shade), 1);
    EXPECT_NEAR(right.g, srgb_byte(shade * 0.5), 1);
    EXPECT_EQ(right.b, 0);
    EXPECT_EQ(right.a, 255);
  }
}

// Over a transparent black target the result is (1 - exp(-1.4 c)) times alpha. Red 0.25 gives
// 0.295, times 0.6 is 0.177, stored as 117. Blue 3 maps to 0.985 instead of being cut off at 1.
// Alpha is stored without the sRGB curve: 0.6 x 255 = 153.
TEST_F(BattleSceneTest, TheWordsCompositeMapsHdrColourWithAnExposureOf1_4) {
  const gpu::Color hdr{0.25, 1, 3, 0.6};
  // Borrowed pointers to layers the scene owns: they are valid only while battle_scene lives, so
  // the checks below must run before it is destroyed.
  std::vector<FloodWords*> words;
  auto battle_scene = scene([&] {
    auto layer = std::make_unique<FloodWords>(hdr);
    words.push_back(layer.get());
    return layer;
  });
  const gpu::Texture target = srgb_target(16, 8);
  const gpu::TextureView view = cleared_view(target, {0, 0, 0, 0});
  BattleState battle = battle_of({team(Side::Left, 1)});
  battle.ends_at_ms = static_cast<double>(kNow) + 2500;  // the last ten seconds
  render(*battle_scene, view, 16, 8, layout_of({element("t", Kind::Timer, 0.4f, 0.1f, 0.2f, 0.1f)}), battle, false);

  for (std::uint32_t pixel : StageGpuTest::pixels(target)) {
    const Rgba c = rgba(pixel);
    EXPECT_NEAR(c.r, srgb_byte((1 - std::exp(-1.4 * hdr.r)) * hdr.a), 1);
    EXPECT_NEAR(c.g, srgb_byte((1 - std::exp(-1.4 * hdr.g)) * hdr.a), 1);
    EXPECT_NEAR(c.b, srgb_byte((1 - std::exp(-1.4 * hdr.b)) * hdr.a), 1);
    EXPECT_NEAR(c.a, 153, 1);
  }
  // The timer pulses once a second and meshes next second's word ahead.
  ASSERT_EQ(words.size(), kWordLayers);
  // Fatal on purpose: back() on an empty vector is undefined.
  ASSERT_FALSE(words[0]->kicks.empty());
  // With 2.5 s left the timer is halfway through a second, and the pulse handed to its words as
  // the kick has fallen to 0.5.
  EXPECT_NEAR(words[0]->kicks.back(), 0.5f, 1e-6);
  // 2.5 s left is shown rounded down as 00:02, so the word prepared ahead is 00:01.
  EXPECT_EQ(words[0]->prepared, std::vector<std::string>{"00:01"});
  EXPECT_TRUE(words[1]->kicks.empty());  // no score element
}

// Without blocking, a frame may make one texture: the strip, then the first card, then the second,
// which takes three frames here. A blocking render has no such limit and must finish them in one
// frame.
TEST_F(BattleSceneTest, OneCardOrStripIsMadeAFrameTheStripFirstAndAllAtOnceWhenBlocking) {
  const OverlayLayout layout = layout_of(
      {element("s", Kind::Score, 0.25f, 0.02f, 0.5f, 0.2f), element("m", Kind::Mvps, 0.02f, 0.3f, 0.3f, 0.4f)});
  BattleState battle = battle_of({team(Side::Left, 5, {supporter("a", 3), supporter("b", 2)})});
  const gpu::Texture target = srgb_target(32, 18);
  const gpu::TextureView view = cleared_view(target, {0, 0, 0, 1});
  auto frames = scene();
  // A reference into the scene, so each check sees the slots as the latest render left them.
  const auto& quads = frames->quads();
  // A slot has a key once a texture was made for it; the key tells which content that texture
  // shows.
  auto keyed = [&](std::size_t slot) { return quads[slot].key.has_value(); };

  render(*frames, view, 32, 18, layout, battle, false);
  EXPECT_TRUE(keyed(kStripSlot));
  EXPECT_FALSE(keyed(kLeftCardSlot));
  EXPECT_FALSE(quads[kLeftCardSlot].used);  // never had a card: not drawn
  render(*frames, view, 32, 18, layout, battle, false);
  EXPECT_TRUE(keyed(kLeftCardSlot));
  EXPECT_FALSE(keyed(kLeftCardSlot + 1));
  render(*frames, view, 32, 18, layout, battle, false);
  EXPECT_TRUE(quads[kLeftCardSlot + 1].used);

  // Both cards change: the first is made now, the second, still showing its
  // old card, in the next frame.
  battle.teams[0].top = {supporter("a", 30), supporter("b", 20)};
  // Copied, because the slot's own key is replaced when the new card is made.
  const std::string old_second = *quads[kLeftCardSlot + 1].key;
  render(*frames, view, 32, 18, layout, battle, false);
  EXPECT_EQ(*quads[kLeftCardSlot + 1].key, old_second);
  EXPECT_TRUE(quads[kLeftCardSlot + 1].used);
  // The second card gets its turn now because the strip needs no rebuild: the team's score stays
  // at 5. Otherwise the card would come a frame later.
  render(*frames, view, 32, 18, layout, battle, false);
  EXPECT_NE(*quads[kLeftCardSlot + 1].key, old_second);

  // A new scene, since the first one already has its textures and would prove nothing about making
  // them together.
  auto blocking = scene();
  render(*blocking, view, 32, 18, layout, battle, true);
  for (std::size_t slot : {kStripSlot, kLeftCardSlot, kLeftCardSlot + 1})
    EXPECT_TRUE(blocking->quads()[slot].used) << slot;
  // Two supporters fill two card slots; the third must not be drawn.
  EXPECT_FALSE(blocking->quads()[kLeftCardSlot + 2].used);
}

TEST_F(BattleSceneTest, CardsPerSideAndASingleRightTeamOnBothSides) {
  Element right_cards = element("r", Kind::Mvps, 0.68f, 0.3f, 0.3f, 0.4f);
  // Chooses the side whose supporters are shown. The element without this option shows the left
  // ones.
  right_cards.opts.set("side", "right");
  const OverlayLayout layout = layout_of({element("s", Kind::Score, 0.25f, 0.02f, 0.5f, 0.2f),
                                          element("m", Kind::Mvps, 0.02f, 0.3f, 0.3f, 0.4f), right_cards});
  const gpu::Texture target = srgb_target(32, 18);
  const gpu::TextureView view = cleared_view(target, {0, 0, 0, 1});
  struct Case {
    const char* name;
    std::vector<Team> teams;
    std::vector<std::size_t> used;
  };
  std::vector<Supporter> five;
  for (int i = 0; i < 5; ++i) five.push_back(supporter(std::string(1, static_cast<char>('a' + i)), i));
  // The row without supporters shows that slots 0 to 2 belong to the score element. Left cards
  // then start at 3 and right cards at 6, three to a side, so five supporters stop at slot 5. A
  // lone right team has its one supporter on both sides, in slots 3 and 6.
  const Case cases[] = {
      {"five supporters show three cards", {team(Side::Left, 1, five), team(Side::Right, 1)}, {0, 1, 2, 3, 4, 5}},
      {"no supporters show none", {team(Side::Left, 1), team(Side::Right, 1)}, {0, 1, 2}},
      {"a single right team", {team(Side::Right, 1, {supporter("a", 1)})}, {0, 1, 2, 3, 6}},
  };
  for (const Case& c : cases) {
    // A new scene for each case, so no card of the case before can remain in a slot.
    auto frames = scene();
    render(*frames, view, 32, 18, layout, battle_of(c.teams), true);
    std::vector<std::size_t> used;
    // Slots are collected in ascending order, so the expected lists must be written that way too.
    for (std::size_t slot = 0; slot < kQuadCount; ++slot)
      if (frames->quads()[slot].used) used.push_back(slot);
    EXPECT_EQ(used, c.used) << c.name;
  }
}

// The giver is also the left team's top supporter. The gift has no time of its own; a test that
// needs a certain start sets at_ms afterwards.
BattleState gifted(double diamonds, std::string avatar) {
  BattleState battle = battle_of({team(Side::Left, 1, {supporter("fan", 5, "sample:2")}), team(Side::Right, 2)});
  battle.last_gift.emplace();
  auto& gift = *battle.last_gift;
  gift.user = "fan";
  gift.gift_name = "Lion";
  gift.diamonds = diamonds;
  gift.icon = "sample:3";
  gift.avatar = std::move(avatar);
  return battle;
}

// The render is blocking, so an empty slot means that no sheet was asked for, not that one is
// still on its way.
TEST_F(BattleSceneTest, ABigGiftWithoutAVisibleElementStartsNothing) {
  Element hidden = element("g", Kind::BigGift, 0.3f, 0.3f, 0.4f, 0.4f);
  hidden.visible = false;
  const gpu::Texture target = srgb_target(32, 18);
  const gpu::TextureView view = cleared_view(target, {0, 0, 0, 1});
  auto frames = scene();
  render(*frames, view, 32, 18, layout_of({hidden}), gifted(5000, ""), true);
  EXPECT_FALSE(frames->big_gift_key());
  EXPECT_FALSE(frames->sheet_jobs().pending_key());
  EXPECT_FALSE(frames->quads()[kFirstBurstSlot].key);
  EXPECT_FALSE(frames->quads()[kFirstBurstSlot].used);
}

TEST_F(BattleSceneTest, APhotoArrivingLaterRendersASecondSheetWithTheSameStart) {
  const OverlayLayout layout = layout_of({element("g", Kind::BigGift, 0.3f, 0.3f, 0.4f, 0.4f)});
  const gpu::Texture target = srgb_target(32, 18);
  const gpu::TextureView view = cleared_view(target, {0, 0, 0, 1});
  auto frames = scene();
  // A gift without a time, in a headless frame: 3 s into its burst.
  const BattleState battle = gifted(600, "sample:1");
  render(*frames, view, 32, 18, layout, battle, true);
  EXPECT_DOUBLE_EQ(frames->big_gift_start_ms(), static_cast<double>(kNow) - 3000);
  // Fatal, because the next line reads through the optional.
  ASSERT_TRUE(frames->quads()[kFirstBurstSlot].key);
  const std::string first_sheet = *frames->quads()[kFirstBurstSlot].key;
  // The last quad carries the same key as the first burst quad: the pieces of the burst share one
  // sheet and must change together.
  EXPECT_EQ(*frames->quads()[kQuadCount - 1].key, first_sheet);
  EXPECT_TRUE(frames->quads()[kFirstBurstSlot].used);      // the face at 3 s
  EXPECT_TRUE(frames->quads()[kFirstBurstSlot + 1].used);  // and the band
  EXPECT_FALSE(frames->quads()[kFirstBurstSlot + 2].used);

  // The pictures arrive by the next frame.
  render(*frames, view, 32, 18, layout, battle, true, kNow + 500);
  // The key depends on the pictures at hand, so the arrived photo gives a new sheet.
  EXPECT_NE(*frames->quads()[kFirstBurstSlot].key, first_sheet);
  // The start does not move with the new sheet: this frame is 3.5 s into the burst. Starting over
  // here would make the animation jump back when a photo loads.
  EXPECT_DOUBLE_EQ(frames->big_gift_start_ms(), static_cast<double>(kNow) - 3000);
  // A blocking render finishes the sheet job before it returns, so none may be left over.
  EXPECT_FALSE(frames->sheet_jobs().pending_key());

  // The same gift after the burst ended: nothing is drawn and nothing restarts.
  render(*frames, view, 32, 18, layout, battle, true, kNow + 2500);
  // 2.5 s after kNow is 5.5 s into the burst, which is past its end. The gift is still in the
  // battle state, so the scene has to remember that it was already shown.
  EXPECT_FALSE(frames->quads()[kFirstBurstSlot].used);
  EXPECT_DOUBLE_EQ(frames->big_gift_start_ms(), static_cast<double>(kNow) - 3000);
}

TEST_F(BattleSceneTest, ASheetJobOffTheFrameArrivesInALaterFrame) {
  const OverlayLayout layout = layout_of({element("g", Kind::BigGift, 0.3f, 0.3f, 0.4f, 0.4f)});
  BattleState battle = gifted(600, "");
  // A gift with a time starts its burst at that time, not at the 3 s assumed for one without.
  battle.last_gift->at_ms = static_cast<double>(kNow) - 2000;
  const gpu::Texture target = srgb_target(32, 18);
  const gpu::TextureView view = cleared_view(target, {0, 0, 0, 1});
  auto frames = scene();
  render(*frames, view, 32, 18, layout, battle, false);
  EXPECT_DOUBLE_EQ(frames->big_gift_start_ms(), static_cast<double>(kNow) - 2000);
  // The job runs on a thread of its own: frames go on until it arrives, for
  // as long as it takes on a loaded machine.
  for (const auto until = std::chrono::steady_clock::now() + test_support::kHangWait;
       !frames->quads()[kFirstBurstSlot].key && std::chrono::steady_clock::now() < until;) {
    // Gives the job's thread time to run instead of spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The clock stays at kNow, so the burst remains 2 s in however long the wait lasts. With a
    // moving clock a slow machine could pass the end of the burst and fail the check on `used`.
    render(*frames, view, 32, 18, layout, battle, false);
  }
  // Fails if the loop ran out of time rather than ending on the arrived sheet.
  EXPECT_TRUE(frames->quads()[kFirstBurstSlot].key);
  EXPECT_TRUE(frames->quads()[kFirstBurstSlot].used);
}

TEST_F(BattleSceneTest, AWholeBattleDrawnHeadless) {
  Element score = element("score", Kind::Score, 0.25f, 0.02f, 0.5f, 0.2f);
  Element right_cards = element("right", Kind::Mvps, 0.68f, 0.3f, 0.3f, 0.4f);
  right_cards.opts.set("side", "right");
  const OverlayLayout layout = layout_of({score, element("timer", Kind::Timer, 0.45f, 0.25f, 0.1f, 0.06f),
                                          element("left", Kind::Mvps, 0.02f, 0.3f, 0.3f, 0.4f), right_cards,
                                          element("big", Kind::BigGift, 0.35f, 0.3f, 0.3f, 0.5f)});
  BattleState battle = gifted(1000, "sample:4");
  // Each picture has its own plain colour, so a pixel tells which picture was drawn there: green
  // for the left team, yellow for the supporters.
  battle.teams[0].avatar = "sample:1";
  // 3000 against 1000 gives the left side three quarters of the share bar.
  battle.teams[0].score = 3000;
  battle.teams[0].top = {supporter("fan", 900, "sample:2"), supporter("b", 500, "sample:2")};
  battle.teams[1].score = 1000;
  battle.teams[1].top = {supporter("c", 100, "sample:2")};

  constexpr std::uint32_t kWidth = 480, kHeight = 270;
  const gpu::Texture target = srgb_target(kWidth, kHeight);
  const double dark = 10.0 / 255;
  const gpu::TextureView view = cleared_view(target, {dark, dark, dark, 1});
  auto frames = scene();
  // The first frame asks for the pictures; the next one shows them.
  render(*frames, view, kWidth, kHeight, layout, battle, true);
  // The target is cleared again first; otherwise translucent parts would be blended over the first
  // frame's picture.
  render(*frames, cleared_view(target, {dark, dark, dark, 1}), kWidth, kHeight, layout, battle, true, kNow + 20);
  const auto pixels = StageGpuTest::pixels(target);

  // Kept for a look at the picture.
  std::vector<std::uint8_t> bytes;
  // Bytes go out as red, green, blue, alpha, the same order that rgba() unpacks.
  for (std::uint32_t pixel : pixels)
    for (int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<std::uint8_t>(pixel >> shift));
  const auto png = picture_decode::png::encode(kWidth, kHeight, bytes);
  ASSERT_TRUE(png);
  std::ofstream(::testing::TempDir() + "battle_scene.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));

  // Takes fractions of the target and rounds down to a pixel: (0.4, 0.204) is column 192, row 55.
  // Both must stay below 1, since u = 1 would land in the next row and v = 1 past the end.
  auto at = [&](double u, double v) {
    return rgba(pixels[static_cast<std::size_t>(v * kHeight) * kWidth + static_cast<std::size_t>(u * kWidth)]);
  };
  // The share bar, 3000 to 1000: the left colour up to 0.25 + 0.75 x 0.5.
  const Rgba left_bar = at(0.4, 0.204), right_bar = at(0.7, 0.204);
  // The two samples lie on either side of the border at 0.625.
  EXPECT_GT(left_bar.r, 200);
  EXPECT_LT(left_bar.g, 100);
  EXPECT_GT(right_bar.b, 200);
  EXPECT_LT(right_bar.r, 100);
  // The strip's first left circle shows the team's green picture.
  const Rgba circle = at(0.25 + 0.5 * 16.5 / 1536, 0.162);
  // The sample is at u = 0.2554, column 122, just inside the strip's left edge at 0.25.
  EXPECT_GT(circle.g, 150);
  EXPECT_LT(circle.r, 60);
  // The first left card shows the supporter's yellow picture.
  const CardRow row = card_row({0.02f, 0.3f, 0.3f, 0.4f}, 2, 16.0f / 9);
  const Rgba card = at(row.centre_u(0), row.centre_v() - 0.2 * row.card_h);
  // v grows downwards, so the sample lies a fifth of a card above its centre, in the part with the
  // picture.
  EXPECT_GT(card.r, 150);
  EXPECT_GT(card.g, 150);
  EXPECT_LT(card.b, 100);
  // The words: both scores in their side's colour, the timer in white.
  auto count = [&](Box box, auto is) {
    int n = 0;
    // Steps of half a pixel visit a pixel about four times, so the limits below count samples:
    // more than 20 is roughly five pixels.
    for (double u = box.x; u < box.x + box.w; u += 0.5 / kWidth)
      for (double v = box.y; v < box.y + box.h; v += 0.5 / kHeight) n += is(at(u, v));
    return n;
  };
  // The score boxes end at v = 0.14, above the circle sampled at 0.162 and the bar at 0.204, so
  // those samples' places are not counted as words. The gap from 0.46 to 0.54 keeps the two sides
  // apart.
  EXPECT_GT(count({0.25f, 0.02f, 0.21f, 0.12f}, [](Rgba c) { return c.r > 180 && c.g < 140 && c.b > 60; }), 20);
  EXPECT_GT(count({0.54f, 0.02f, 0.21f, 0.12f}, [](Rgba c) { return c.b > 180 && c.r < 140; }), 20);
  // The box is exactly the timer element's rectangle.
  EXPECT_GT(count({0.45f, 0.25f, 0.1f, 0.06f}, [](Rgba c) { return c.r > 180 && c.g > 180 && c.b > 180; }), 10);
  // The big gift's sheet over the middle of the canvas.
  int changed = 0;
  for (double u = 0.3; u < 0.7; u += 0.01)
    for (double v = 0.3; v < 0.9; v += 0.01) {
      const Rgba c = at(u, v);
      changed += std::abs(c.r - 10) + std::abs(c.g - 10) + std::abs(c.b - 10) > 30;
    }
  EXPECT_GT(changed, 200);
}

}  // namespace
}  // namespace renderer::battle3d
