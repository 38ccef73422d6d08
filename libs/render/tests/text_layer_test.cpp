// The text layer's rules: which cue shows (the own one over the scene's text
// element), the scene cue's seed and start, the rows, the growth of the data
// buffer and its bind group, the particle count; and the records it writes:
// the uniform's placement, colours and noise seed, the byte layout of the
// uniform and of one letter row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/detail/cine/text/layer.hpp"
#include "render/detail/cine/text/records.hpp"
#include "render_gpu_fixture.hpp"
#include "text_fixture.hpp"

namespace render_test {
namespace {

using core::text::Text;
using core::text::TextCue;
using render::cine::text::GlyphU;
using render::cine::text::resolve_text_colour;
using render::cine::text::TextLayer;
using render::cine::text::TextU;

// Bar and beat are set together at four beats to the bar, so the two clocks agree: bar 0.5 is beat
// 2.
core::features::MusicFrame at_bar(float bar) {
  core::features::MusicFrame music;
  music.bar = bar;
  music.beat = bar * 4;
  return music;
}

// `from` becomes the start bar of the scene cue made from this record; the tests read it back as
// scene_cue()->cue.start.
Text word(const std::string& text, float from = 0) {
  Text t = Text::from_word(text);
  t.from = from;
  return t;
}

// The text is element 0, so a test can swap the record in place while the seed stays, or change
// the seed while the record stays.
core::scene::Scene scene_with(const Text& text, std::uint64_t seed) {
  core::scene::Scene scene;
  scene.seed = seed;
  scene.palette = {"#000000", "#ffffff"};
  scene.elements.push_back(text);
  return scene;
}

// Works out the expected seed from the scene's seed alone: xor with a fixed constant, then one
// splitmix64 draw. The layer has to use the same constant and a single draw, or the seed
// comparisons below fail.
std::uint64_t scene_cue_seed(std::uint64_t scene_seed) {
  std::uint64_t state = scene_seed ^ 0x7e4700000000ull;
  return render_text::mesh::splitmix64(state);
}

class TextLayerTest : public RenderGpuTest {
 protected:
  // Words are as wide in em as their text is long, with the letters and
  // samples the test asks for.
  TextLayer layer(std::uint32_t letters = 3, std::uint32_t samples = 0) {
    // The captures are by value because the worker keeps the function after layer() has returned,
    // when references to its parameters would dangle. The width, 3 for "OWN" and 5 for "SCENE",
    // tells a test through uniform().word[0] which word is showing, whatever the letter count.
    return must(TextLayer::create(device_, fake_worker([=](const Text& t) {
                                    return FakeWord{letters, samples, static_cast<float>(t.text.size())};
                                  })));
  }
  // Null layouts and no palette: cues, meshes and buffers are exercised without cinematic
  // pipelines, which is why particles().pipeline stays null in these tests.
  void update(TextLayer& l, float bar, const core::scene::Scene* scene = nullptr) {
    must(l.update(gpu(), nullptr, at_bar(bar), std::nullopt, scene));
  }
  // Updates until the mesh the worker builds has arrived.
  void update_ready(TextLayer& l, float bar, const core::scene::Scene* scene = nullptr) {
    // Waiting comes before the update, so the single update that follows can take the finished
    // mesh and a ready() check does not depend on the worker's speed.
    l.wait({});
    // Scene texts are named to wait() one at a time, as a span of one that borrows the scene's
    // element, so the scene must stay alive during the call. Elements of other kinds are skipped.
    if (scene)
      for (const auto& element : scene->elements)
        if (const Text* t = std::get_if<Text>(&element)) l.wait(std::span(t, 1));
    update(l, bar, scene);
  }
};

TEST_F(TextLayerTest, WithoutCuesItIsNeverReady) {
  TextLayer l = layer();
  for (const float bar : {0.0f, 3.0f, 100.0f}) {
    update(l, bar);
    EXPECT_FALSE(l.ready()) << bar;
  }
  // A scene that is present but holds no text must behave like no scene at all: no cue is derived
  // and the particle dispatch has count 0.
  const core::scene::Scene plain;  // a scene without a text element
  update(l, 1, &plain);
  EXPECT_FALSE(l.ready());
  EXPECT_FALSE(l.scene_cue());
  EXPECT_EQ(l.particles().count, 0u);
}

TEST_F(TextLayerTest, TheOwnCueHidesTheSceneTextUntilCleared) {
  TextLayer l = layer();
  const core::scene::Scene scene = scene_with(word("SCENE", 10), 5);
  // Both words start at bar 10, so at bar 11 either could show and only precedence decides. The
  // scene's cue is still derived while it is hidden, which lets it take over once the own cue is
  // cleared.
  l.set(TextCue{word("OWN"), std::nullopt, 10});
  update_ready(l, 11, &scene);
  ASSERT_TRUE(l.ready());
  EXPECT_EQ(l.uniform().word[0], 3.0f) << "the own word";
  ASSERT_TRUE(l.scene_cue());
  EXPECT_EQ(l.scene_cue()->cue.start, 10.0f);

  l.set(std::nullopt);
  // Bar 9.5 comes before the scene text's start at 10: clearing the own cue hands over to the
  // scene's timing and does not show its word at once.
  update_ready(l, 9.5f, &scene);
  EXPECT_FALSE(l.ready()) << "the scene's text starts at its from bar";
  update_ready(l, 11, &scene);
  ASSERT_TRUE(l.ready());
  EXPECT_EQ(l.uniform().word[0], 5.0f) << "the scene's word";
}

// Plain updates are enough here, since the cue is derived from the scene without the mesh. The
// seed is drawn when a record first appears and kept while that record stays equal.
TEST_F(TextLayerTest, TheSceneCueFollowsTheRecordNotTheSeed) {
  TextLayer l = layer();
  core::scene::Scene scene = scene_with(word("AB", 2), 77);
  update(l, 0, &scene);
  ASSERT_TRUE(l.scene_cue());
  EXPECT_EQ(l.scene_cue()->seed, scene_cue_seed(77));
  EXPECT_EQ(l.scene_cue()->cue.start, 2.0f);
  EXPECT_FALSE(l.scene_cue()->cue.release);

  scene.seed = 78;
  update(l, 0, &scene);
  EXPECT_EQ(l.scene_cue()->seed, scene_cue_seed(77)) << "same record, same letters";

  // Moving `from` from 2 to 3 makes a different record although the word is the same, so the seed
  // is drawn anew, now from the scene's current seed 78.
  scene.elements[0] = word("AB", 3);
  update(l, 0, &scene);
  EXPECT_EQ(l.scene_cue()->seed, scene_cue_seed(78));
  EXPECT_EQ(l.scene_cue()->cue.start, 3.0f);

  scene.elements.clear();
  update(l, 0, &scene);
  EXPECT_FALSE(l.scene_cue());
}

// Letter rows stop at 64 while poses, the uniform's letter count and the vertices keep the full
// 70. Code that indexes rows by letter must therefore respect the limit; the 420 vertices are six
// per letter.
TEST_F(TextLayerTest, SeventyLettersGetSixtyFourRows) {
  TextLayer l = layer(70);
  l.set(TextCue{word("SEVENTY")});
  update_ready(l, 3);
  ASSERT_TRUE(l.ready());
  EXPECT_EQ(l.poses().size(), 70u);
  EXPECT_EQ(l.rows().size(), 64u);
  EXPECT_EQ(l.uniform().word[3], 70.0f);
  EXPECT_EQ(l.vertex_count(), 70u * 6);
}

// The starting capacity is 7,168 bytes, which is 64 rows of 112 bytes, plus 1,048,576 bytes, room
// for 65,536 samples of 16 bytes. 100,000 samples exceed that, so the buffer has to be replaced.
TEST_F(TextLayerTest, ManySamplesGrowTheDataBufferAndRebuildTheBindGroup) {
  TextLayer l = must(TextLayer::create(device_, fake_worker([](const Text& t) {
    return FakeWord{2, t.text == "MANY" ? 100'000u : 0u, 1.0f};
  })));
  EXPECT_EQ(l.data().capacity, 1'055'744u);
  l.set(TextCue{word("FEW")});
  update_ready(l, 0.5f);
  ASSERT_TRUE(l.ready() && l.bind_group());
  // A copy of the handle, not a pointer into the layer: after the growth the layer's own group is
  // another one, and the old handle is needed for the comparison.
  const gpu::BindGroup before = *l.bind_group();

  l.set(TextCue{word("MANY")});
  update_ready(l, 0.5f);  // the assemble enter shows particles
  ASSERT_TRUE(l.ready() && l.bind_group());
  // 7,168 + 100,000 x 16 = 1,607,168 bytes, and the next power of two is 2,097,152. The bind group
  // refers to the buffer itself, so a group left over from before the growth would still name the
  // old one.
  EXPECT_EQ(l.data().capacity, 2'097'152u) << "7,168 + 1,600,000 rounded up to a power of two";
  EXPECT_FALSE(*l.bind_group() == before) << "the group names the new buffer";
  EXPECT_EQ(l.particle_count(), 100'000u);
  EXPECT_EQ(l.uniform().mode[3], 100'000.0f);
  const render::cine::TextParticles particles = l.particles();
  EXPECT_TRUE(particles.updated);
  EXPECT_EQ(particles.group, l.bind_group());
  EXPECT_EQ(particles.pipeline, nullptr) << "no cinematic layouts were given";

  l.set(TextCue{word("FEW")});
  update_ready(l, 0.5f);
  EXPECT_EQ(l.data().capacity, 2'097'152u) << "it never shrinks";
}

// A count above zero needs both samples in the mesh and a phase that shows particles. Bar 0.5 lies
// in the enter (0 to 2), 4.0 in the hold (2 to 6) and 6.5 in the exit (6 to 8).
TEST_F(TextLayerTest, WithoutParticlesToShowTheCountIsZero) {
  struct Case {
    const char* name;
    std::uint32_t samples;
    float bar;  // with enter 2, hold 4, exit 2 bars from bar 0
    std::uint32_t count;
  };
  for (const Case& c : {Case{"no samples, assembling", 0, 0.5f, 0}, Case{"samples, plain hold", 500, 4.0f, 0},
                        Case{"samples, assembling", 500, 0.5f, 500}, Case{"samples, dissolving", 500, 6.5f, 500}}) {
    TextLayer l = layer(2, c.samples);
    l.set(TextCue{word("A")});
    update_ready(l, c.bar);
    ASSERT_TRUE(l.ready()) << c.name;
    EXPECT_EQ(l.particle_count(), c.count) << c.name;
    EXPECT_EQ(l.data().capacity, 1'055'744u) << c.name << ": room enough, even for one sample";
  }
}

// With start 4, enter 2, hold 4 and exit 2, the cue runs from bar 4 to 12, so 3.9 and 12.1 fall
// just outside. The mesh has been waited for, so it is the time that makes the layer not ready.
TEST_F(TextLayerTest, OutsideItsTimeTheCueIsNotReady) {
  TextLayer l = layer();
  TextCue cue{word("A"), std::nullopt, 4.0f};
  l.set(cue);
  for (const float bar : {3.9f, 12.1f}) {
    update_ready(l, bar);
    EXPECT_FALSE(l.ready()) << bar;
  }
  update_ready(l, 5);
  EXPECT_TRUE(l.ready());
  cue.release = 6.0f;  // leaves early: the exit runs 6 to 8
  l.set(cue);
  // Bar 8.5 would still be inside the unreleased run to bar 12; the release at 6 ends it at 8.
  update_ready(l, 8.5f);
  EXPECT_FALSE(l.ready());
}

// A palette that has entries comes before the scene's colours, and white stands in for an entry
// that is missing or cannot be parsed. The colours use only 00 and ff channels, which are exactly
// 0 and 1 in linear light, so exact comparison works.
TEST(TextColour, PaletteThenSceneThenWhite) {
  const std::vector<std::string> palette = {"#ff0000", "#00ff00", "#0000ff", "#12345"};
  core::scene::Scene scene;
  scene.palette = {"#000000", "#ffffff"};
  const core::scene::LinearRgb white{1, 1, 1}, red{1, 0, 0}, black{0, 0, 0};
  struct Case {
    const char* name;
    bool with_palette, with_scene;
    std::size_t index;
    core::scene::LinearRgb colour;
  };
  const Case cases[] = {
      {"palette entry", true, true, 0, red},
      {"five hex digits", true, true, 3, white},
      {"past the palette", true, true, 5, white},
      {"scene colour", false, true, 0, black},
      {"past the scene's colours", false, true, 9, white},
      {"neither", false, false, 0, white},
  };
  for (const Case& c : cases) {
    const auto got = resolve_text_colour(c.with_palette ? std::optional(std::span<const std::string>(palette))
                                                        : std::nullopt,
                                         c.with_scene ? &scene : nullptr, c.index);
    EXPECT_EQ(got, c.colour) << c.name;
  }
  // An empty list falls through to the scene, giving its black entry 0 instead of the white that
  // an index past a filled palette gives.
  const std::vector<std::string> none;
  EXPECT_EQ(resolve_text_colour(std::span<const std::string>(none), &scene, 0), black) << "an empty list is no palette";
}

// Size is held to 0.05 to 1 and height to -1 to 1: size 2 becomes 1, size 0 becomes 0.05, height
// -3 becomes -1. The noise values fit 0.37 times the seed modulo 1024: 1024 wraps to 0 and 1025
// gives 0.37.
TEST(TextUniform, PlacementAndNoiseSeedAreClamped) {
  struct Case {
    float size, height;
    std::uint64_t seed;
    float width_share, placed_height, noise;
  };
  for (const Case& c : {Case{2.0f, -3.0f, 1024, 1.0f, -1.0f, 0.0f}, Case{0.0f, 0.5f, 0, 0.05f, 0.5f, 0.0f},
                        Case{0.7f, 4.0f, 1025, 0.7f, 1.0f, 0.37f}}) {
    Text record = Text::from_word("A");
    record.size = c.size;
    record.height = c.height;
    record.material = core::text::TextMaterial::Neon;
    render_text::mesh::WordMesh mesh;
    mesh.width = 2.5f;
    mesh.cap = 0.7f;
    mesh.depth = 0.22f;
    mesh.letters.resize(3);
    mesh.samples.resize(9);
    // The counts come from the mesh, not from the record's one-letter word: 3 letters land in
    // word[3] and 9 samples in mode[3].
    const TextU u = render::cine::text::text_uniform(record, mesh, {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, c.seed,
                                                        {render::cine::text::DissolveField::Erase,
                                                         render::cine::text::CloudMode::Drip, 0.25f});
    EXPECT_EQ(u.place, (render::cine::Vec4{c.width_share, c.placed_height, 3.0f, 0.42f}));
    EXPECT_EQ(u.word, (render::cine::Vec4{2.5f, 0.7f, 0.22f, 3.0f}));
    EXPECT_EQ(u.col, (render::cine::Vec4{0.1f, 0.2f, 0.3f, 2.0f}));
    EXPECT_FLOAT_EQ(u.col2[3], c.noise);
    EXPECT_EQ(u.mode, (render::cine::Vec4{2.0f, 1.0f, 0.25f, 9.0f}));
    EXPECT_EQ(u.part, (render::cine::Vec4{0.006f, 1.0f, 0.0f, 0.0f}));
  }
}

// The uniform is 24 floats, six vectors of four. Filling just the first and the last shows that
// `part` begins at float 20, so a vector added, removed or reordered around it shows up here.
TEST(TextRecords, BytesOfTheUniformAndOfOneRow) {
  TextU u;
  u.place = {1, 2, 3, 4};
  u.part = {21, 22, 23, 24};
  float floats[24];
  std::memcpy(floats, &u, sizeof u);
  EXPECT_EQ(floats[0], 1.0f);
  EXPECT_EQ(floats[3], 4.0f);
  EXPECT_EQ(floats[20], 21.0f);

  render::cine::text::LetterPose pose;
  // Column 3 holds the translation and lands in floats 12 to 15. Its values are exact binary
  // fractions, so they can be compared without tolerance.
  pose.matrix.c[3] = {0.5f, 0.25f, 0.125f, 1};
  pose.solid = 0.9f;
  pose.shatter = 0.1f;
  pose.glow = 0.7f;  // holds the record's 0.3 already
  pose.form = 0.6f;
  pose.particles = 0.4f;
  pose.light_up = 0.2f;
  pose.melt = 0.05f;
  // The glow slot is the pose's 0.7 plus the 0.3 passed here, 1.0 in total. The last four floats
  // take the letter's third, fourth and fifth values and then its second, so the order differs
  // from the input.
  const GlyphU row = render::cine::text::glyph_row(pose, {0.3f, 0.45f, 1.5f, 0.2f, 0.11f}, 0.3f);
  float r[28];
  std::memcpy(r, &row, sizeof row);
  EXPECT_EQ(r[12], 0.5f) << "the matrix column by column";
  EXPECT_EQ(r[15], 1.0f);
  EXPECT_FLOAT_EQ(r[16], 0.9f);
  EXPECT_FLOAT_EQ(r[17], 0.1f);
  EXPECT_FLOAT_EQ(r[18], 1.0f) << "the record's glow counts twice";
  EXPECT_FLOAT_EQ(r[19], 0.6f);
  EXPECT_FLOAT_EQ(r[20], 0.4f);
  EXPECT_FLOAT_EQ(r[21], 0.2f);
  EXPECT_FLOAT_EQ(r[22], 0.05f);
  EXPECT_EQ(r[23], 0.0f);
  EXPECT_EQ((std::vector<float>(r + 24, r + 28)), (std::vector<float>{1.5f, 0.2f, 0.11f, 0.45f}));
}

}  // namespace
}  // namespace render_test
