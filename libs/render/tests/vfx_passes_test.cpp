// The face-scene effect passes on lavapipe at 64 x 36: which image is
// copied and drawn into for every current image, the instance table
// outgrowing its buffer, the flipbook against a golden and at its edges
// (rewritten with ZZ_UPDATE_GOLDENS=1, then looked at before they are
// committed), the depth the depth of field is handed, the pass timing, and
// the procedural effects: what hides them, their quality, their clamped
// counts, their depth claims and their goldens.
#include <algorithm>
#include <cmath>

#include "cine_post_fixture.hpp"
#include "render/detail/cine/vfx/passes.hpp"
#include "render/detail/models/upload.hpp"
#include "render/frame_timing.hpp"
#include "test_support/golden.hpp"

namespace render_test {
namespace {

namespace vfx = render::cine::vfx;
using render::cine::Vec4;

constexpr std::uint32_t kVfxW = 64;
constexpr std::uint32_t kVfxH = 36;
constexpr float kPassSky = 1e4f;
constexpr std::uint32_t kAtlasSide = 16;  // every atlas of these tests

// A camera at the origin looking down -z that maps world x and y in -2..2
// straight onto the frame, whatever the depth.
vfx::VFrame camera() {
  vfx::VFrame frame;
  frame.vp.c[0] = {0.5f, 0, 0, 0};
  frame.vp.c[1] = {0, 0.5f, 0, 0};
  frame.vp.c[3] = {0, 0, 0.5f, 1};
  frame.right = {1, 0, 0, 0};
  frame.up = {0, 1, 0, 0};
  frame.fwd = {0, 0, -1, 1};
  frame.res = {kVfxW, kVfxH, 1.0f / kVfxW, 1.0f / kVfxH};
  return frame;
}

// A flipbook sprite of full edge `size` centred at (x, y) at view depth
// `depth`, on frame `frame` blending `blend` toward the next, in a grid of
// `cols` x `rows`, with a soft fade too short to show.
vfx::VfxInst sprite(float depth, float size = 4.0f, float x = 0.0f, float y = 0.0f) {
  vfx::VfxInst inst;
  inst.pos = {x, y, -depth, size};
  inst.col = {1, 1, 1, 1};
  inst.col2 = {1, 1, 1, 1};
  inst.c = {1, 1, 0, 1e-3f};
  inst.d = {0, 0, 0, 1};
  return inst;
}

vfx::VfxInst on_frame(vfx::VfxInst inst, float cols, float rows, float frame, float blend) {
  inst.b[1] = frame;
  inst.b[2] = blend;
  inst.c[0] = cols;
  inst.c[1] = rows;
  return inst;
}

vfx::VfxInst of_kind(float kind, vfx::VfxInst inst) {
  inst.a[0] = kind;
  return inst;
}

// Straight RGBA bytes of an atlas, texel by texel.
template <typename Texel>
std::vector<std::uint8_t> atlas_bytes(Texel texel) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t y = 0; y < kAtlasSide; ++y) {
    for (std::uint32_t x = 0; x < kAtlasSide; ++x) {
      const std::array<std::uint8_t, 4> rgba = texel(x, y);
      bytes.insert(bytes.end(), rgba.begin(), rgba.end());
    }
  }
  return bytes;
}

std::vector<std::uint8_t> solid(std::array<std::uint8_t, 4> rgba) {
  return atlas_bytes([rgba](auto, auto) { return rgba; });
}

// A 2 x 2-frame atlas of 8 x 8 tiles: each frame its own colour, a
// gradient across it and a soft disc of alpha.
std::vector<std::uint8_t> four_frames() {
  return atlas_bytes([](std::uint32_t x, std::uint32_t y) {
    const std::uint32_t frame = (y / 8) * 2 + x / 8;
    const float u = (static_cast<float>(x % 8) + 0.5f) / 8.0f;
    const float v = (static_cast<float>(y % 8) + 0.5f) / 8.0f;
    const float r = std::hypot(u - 0.5f, v - 0.5f);
    const auto byte = [](float f) { return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const std::array<float, 3> hue = frame == 0   ? std::array{1.0f, 0.2f, 0.1f}
                                     : frame == 1 ? std::array{0.1f, 1.0f, 0.3f}
                                     : frame == 2 ? std::array{0.2f, 0.3f, 1.0f}
                                                  : std::array{1.0f, 1.0f, 0.2f};
    return std::array{byte(hue[0] * u), byte(hue[1] * (1 - v)), byte(hue[2]), byte(1.2f - 2.0f * r)};
  });
}

class VfxPassesTest : public CinePostTest {
 protected:
  struct Frame {
    std::array<gpu::Texture, 4> hdr;
    gpu::Texture linear_depth, dof_depth;
    std::array<gpu::TextureView, 4> hdr_views;
    gpu::TextureView linear_view, dof_view;
  };

  // Image k filled with `fills[k]`, the scene at `scene_depth` everywhere.
  Frame frame_of(const std::array<std::vector<float>, 4>& fills, float scene_depth = kPassSky) {
    Frame f{{image(kVfxW, kVfxH, fills[0]), image(kVfxW, kVfxH, fills[1]), image(kVfxW, kVfxH, fills[2]),
             image(kVfxW, kVfxH, fills[3])},
            image(kVfxW, kVfxH, std::vector<float>(kVfxW * kVfxH, scene_depth), gpu::TextureFormat::R32Float),
            image(kVfxW, kVfxH, std::vector<float>(kVfxW * kVfxH, scene_depth), gpu::TextureFormat::R16Float),
            {},
            {},
            {}};
    for (std::size_t k = 0; k < 4; ++k) f.hdr_views[k] = view_of(f.hdr[k]);
    f.linear_view = view_of(f.linear_depth);
    f.dof_view = view_of(f.dof_depth);
    return f;
  }
  // Every image transparent, so that what an effect draws is all the pictures hold.
  Frame clear_frame(float scene_depth = kPassSky) {
    const auto clear = uniform_rgba(kVfxW, kVfxH, {0, 0, 0, 0});
    return frame_of({clear, clear, clear, clear}, scene_depth);
  }

  // A state with one effect item and `instances` drawn in one run, with
  // `atlas` (when given) as its one book.
  vfx::VfxState state_of(std::vector<vfx::VfxInst> instances, const std::vector<std::uint8_t>* atlas = nullptr) {
    vfx::VfxState state = must(vfx::VfxState::create(device_, queue_));
    state.items.emplace_back();
    state.frame_uniform = camera();
    const auto count = static_cast<std::uint32_t>(instances.size());
    state.instances = std::move(instances);
    if (atlas) {
      vfx::Book book;
      book.atlas = must(render::models::create_image_texture(device_, queue_, kAtlasSide, kAtlasSide, *atlas, true));
      state.books.push_back(std::move(book));
    }
    state.draws.push_back({atlas != nullptr, 0, 0, count});
    return state;
  }

  std::uint32_t encode(std::optional<vfx::VfxState>& state, const Frame& f, std::uint32_t cur,
                       gpu::PassTimer* timer = nullptr) {
    auto encoder = device_.create_command_encoder("vfx test");
    std::optional<gpu::PassTimestampWrites> timing;
    if (timer) {
      timer->begin_frame();
      if (const auto writes = timer->pass_writes(12)) timing = writes->both();
    }
    const vfx::VfxTargets targets{{&f.hdr_views[0], &f.hdr_views[1], &f.hdr_views[2], &f.hdr_views[3]},
                                  &f.linear_view,
                                  &f.dof_view};
    const std::uint32_t result = must(vfx::encode_vfx_passes(set(), state, device_, queue_, encoder, targets,
                                                             timing, cur));
    if (timer) timer->resolve_timestamps(encoder);
    submit_and_wait(encoder);
    return result;
  }

  // The picture one sprite of `inst` draws into image 0 holding `under`
  // (opaque black by default: a golden keeps exact colours only where
  // the picture is opaque).
  std::vector<float> drawn(const vfx::VfxInst& inst, const std::vector<std::uint8_t>& atlas,
                           std::array<float, 4> under = {0, 0, 0, 1}) {
    std::optional<vfx::VfxState> state = state_of({inst}, &atlas);
    const auto image = uniform_rgba(kVfxW, kVfxH, under);
    const Frame f = frame_of({image, image, image, image});
    EXPECT_EQ(encode(state, f, 0), 0u);
    return read_half(f.hdr[0]);
  }
};

std::array<float, 4> texel(const std::vector<float>& picture, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * kVfxW + x) * 4;
  return {picture[i], picture[i + 1], picture[i + 2], picture[i + 3]};
}

float largest_pass_difference(const std::vector<float>& a, const std::vector<float>& b) {
  float most = 0.0f;
  for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

// Four distinct frame colours a half float holds exactly, and an opaque
// sprite colour none of them has.
constexpr std::array<std::array<float, 4>, 4> kFills = {
    {{0.125f, 0, 0, 1}, {0, 0.25f, 0, 1}, {0, 0, 0.375f, 1}, {0.5f, 0.5f, 0, 1}}};
constexpr std::array<float, 4> kSprite = {1, 1, 1, 1};

TEST_F(VfxPassesTest, EveryCurrentImageWithAndWithoutGlassNeverReadsWhatItWrites) {
  struct Case {
    std::uint32_t cur;
    bool glass;
    std::optional<std::uint32_t> copy_into;
    std::uint32_t target, sampled;
  };
  const Case cases[] = {
      {0, false, std::nullopt, 0, 1}, {1, false, std::nullopt, 1, 0}, {2, false, 0, 0, 2}, {3, false, 0, 0, 3},
      {0, true, 1, 0, 1},             {1, true, 0, 1, 0},             {2, true, 0, 0, 2},  {3, true, 0, 0, 3},
  };
  const auto white = solid({255, 255, 255, 255});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cur " << c.cur << (c.glass ? " with glass" : " without glass"));
    EXPECT_EQ(vfx::choose_vfx_passes(c.cur, c.glass), (vfx::VfxPassChoice{c.copy_into, c.target, c.sampled}));

    // A sprite over the middle half of the frame, and a glass shard elsewhere.
    std::vector<vfx::VfxInst> instances{sprite(2.0f, 2.0f)};
    if (c.glass) instances.push_back(of_kind(11, sprite(2.0f, 0.5f, 1.5f, 1.5f)));
    std::optional<vfx::VfxState> state = state_of(instances, &white);
    std::array<std::vector<float>, 4> fills;
    for (std::size_t k = 0; k < 4; ++k) fills[k] = uniform_rgba(kVfxW, kVfxH, kFills[k]);
    const Frame f = frame_of(fills);
    ASSERT_EQ(encode(state, f, c.cur), c.target);
    for (std::uint32_t k = 0; k < 4; ++k) {
      const std::vector<float> picture = read_half(f.hdr[k]);
      const bool holds_frame = k == c.target || k == c.copy_into;
      const auto around = holds_frame ? kFills[c.cur] : kFills[k];
      const auto middle = k == c.target ? kSprite : around;
      for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(texel(picture, 2, 2)[i], around[i], 1e-3f) << "image " << k << " channel " << i;
        EXPECT_NEAR(texel(picture, kVfxW / 2, kVfxH / 2)[i], middle[i], 1e-3f) << "image " << k << " channel " << i;
      }
    }
  }
}

TEST_F(VfxPassesTest, TheCopyReproducesTheFrameTexelForTexel) {
  std::vector<float> varied;
  for (std::uint32_t y = 0; y < kVfxH; ++y) {
    for (std::uint32_t x = 0; x < kVfxW; ++x) {
      varied.insert(varied.end(), {0.01f * static_cast<float>(x), 0.03f * static_cast<float>(y),
                                   (x + y) % 2 == 0 ? 7.5f : 0.25f, 1.0f});
    }
  }
  const auto black = uniform_rgba(kVfxW, kVfxH, {0, 0, 0, 1});
  const Frame f = frame_of({black, black, black, varied});
  // A sprite of the transparent dummy atlas draws nothing over the copy.
  std::optional<vfx::VfxState> state = state_of({sprite(2.0f)});
  ASSERT_EQ(encode(state, f, 3), 0u);
  EXPECT_EQ(read_half(f.hdr[0]), read_half(f.hdr[3]));
}

TEST_F(VfxPassesTest, NothingIsEncodedWithoutStateEffectsOrInstances) {
  const auto fills = std::array{uniform_rgba(kVfxW, kVfxH, kFills[0]), uniform_rgba(kVfxW, kVfxH, kFills[1]),
                                uniform_rgba(kVfxW, kVfxH, kFills[2]), uniform_rgba(kVfxW, kVfxH, kFills[3])};
  vfx::VfxState no_instances = state_of({});
  vfx::VfxState no_effects = state_of({sprite(2.0f)});
  no_effects.items.clear();
  struct Case {
    const char* what;
    std::optional<vfx::VfxState> state;
  };
  Case cases[] = {{"no state", std::nullopt}, {"items without instances", std::move(no_instances)},
                  {"instances without items or orbits", std::move(no_effects)}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(vfx::vfx_draws(c.state));
    const Frame f = frame_of(fills);
    EXPECT_EQ(encode(c.state, f, 2), 2u);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(read_half(f.hdr[k]), fills[k]) << "image " << k;
  }
}

TEST_F(VfxPassesTest, ATableOf300InstancesGrowsItsBufferAndEveryInstanceDraws) {
  const auto white = solid({255, 255, 255, 255});
  // First a small table, so that the frame groups exist over the first buffer.
  std::optional<vfx::VfxState> state = state_of({sprite(2.0f, 0.2f)}, &white);
  encode(state, clear_frame(), 0);
  ASSERT_TRUE(state->frame_groups[0]);

  // A 20 x 15 grid of sprites, one cell each.
  std::vector<vfx::VfxInst> grid;
  std::vector<std::array<std::uint32_t, 2>> centres;
  for (std::uint32_t i = 0; i < 300; ++i) {
    const float col = static_cast<float>(i % 20) + 0.5f;
    const float row = static_cast<float>(i / 20) + 0.5f;
    grid.push_back(sprite(2.0f, 0.2f, -2.0f + col * 0.2f, 2.0f - row * (4.0f / 15.0f)));
    centres.push_back(
        {static_cast<std::uint32_t>(col * kVfxW / 20.0f), static_cast<std::uint32_t>(row * kVfxH / 15.0f)});
  }
  state->instances = grid;
  state->draws = {{true, 0, 0, 300}};
  const Frame f = clear_frame();
  encode(state, f, 0);
  EXPECT_GE(state->instance_buffer.capacity, 300 * sizeof(vfx::VfxInst));
  const std::vector<float> picture = read_half(f.hdr[0]);
  for (std::uint32_t i = 0; i < 300; ++i) {
    EXPECT_GT(texel(picture, centres[i][0], centres[i][1])[0], 0.99f) << "instance " << i;
  }
}

TEST_F(VfxPassesTest, AFlipbookBlendsTwoFramesOfItsAtlas) {
  const std::vector<float> picture = drawn(on_frame(sprite(2.0f, 3.0f), 2, 2, 1, 0.5f), four_frames());
  EXPECT_TRUE(test_support::matches_golden("vfx-flipbook-frame-1", kVfxW, kVfxH, encoded(picture),
                                           {.levels = 2, .share = 0.002}));
}

TEST_F(VfxPassesTest, TheLastFrameBlendsWithItself) {
  const auto atlas = four_frames();
  EXPECT_EQ(drawn(on_frame(sprite(2.0f, 3.0f), 2, 2, 3, 0.5f), atlas),
            drawn(on_frame(sprite(2.0f, 3.0f), 2, 2, 3, 0.0f), atlas));
}

TEST_F(VfxPassesTest, MotionOfHalfMovesTheFramesLessThanAHundredthOfATile) {
  // Grey emission in red, a gradient across each tile; still motion (128)
  // in green and blue. The plain atlas holds the same grey in all three.
  const auto red = [](std::uint32_t x, std::uint32_t y) {
    return static_cast<std::uint8_t>(40 + (x % 8) * 24 + (y / 8) * 10);
  };
  const auto moving = atlas_bytes([&](std::uint32_t x, std::uint32_t y) {
    return std::array<std::uint8_t, 4>{red(x, y), 128, 128, 255};
  });
  const auto plain = atlas_bytes([&](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t r = red(x, y);
    return std::array<std::uint8_t, 4>{r, r, r, 255};
  });
  vfx::VfxInst inst = on_frame(sprite(2.0f, 3.0f), 2, 2, 0, 0.5f);
  const std::vector<float> still = drawn(inst, plain);
  inst.d[1] = 1.0f;
  const std::vector<float> moved = drawn(inst, moving);
  // A hundredth of an 8-texel tile, magnified 3.5 times, changes a texel by
  // less than a hundredth of the gradient's step between neighbours.
  EXPECT_LT(largest_pass_difference(still, moved), 0.01f);
  const auto middle = texel(moved, kVfxW / 2, kVfxH / 2);
  EXPECT_EQ(middle[0], middle[1]) << "grey";
  EXPECT_EQ(middle[0], middle[2]) << "grey";
}

TEST_F(VfxPassesTest, NeighbouringFramesNeverBleedIntoATilesEdge) {
  // Frame 0 white, the other three black, all opaque; the tile fills most of the frame.
  const auto atlas = atlas_bytes([](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t v = x < 8 && y < 8 ? 255 : 0;
    return std::array<std::uint8_t, 4>{v, v, v, 255};
  });
  const std::vector<float> picture = drawn(on_frame(sprite(2.0f, 3.8f), 2, 2, 0, 0.0f), atlas, {0, 0, 0, 0});
  std::size_t drawn_texels = 0;
  for (std::uint32_t y = 0; y < kVfxH; ++y) {
    for (std::uint32_t x = 0; x < kVfxW; ++x) {
      const auto t = texel(picture, x, y);
      if (t[3] < 0.5f) continue;
      ++drawn_texels;
      ASSERT_GT(t[0], 0.999f) << "texel " << x << ", " << y;
    }
  }
  EXPECT_GT(drawn_texels, 500u);
}

TEST_F(VfxPassesTest, TheSoftFadeHidesWhatLiesBehindTheScene) {
  const auto white = solid({255, 255, 255, 255});
  struct Case {
    float depth, soft, alpha;
  };
  // The scene at 3: behind it nothing, 1 in front of it over a soft
  // distance of 2 at half strength.
  for (const Case c : {Case{5.0f, 1e-3f, 0.0f}, Case{2.0f, 2.0f, 0.5f}, Case{1.0f, 1.0f, 1.0f}}) {
    vfx::VfxInst inst = sprite(c.depth);
    inst.c[3] = c.soft;
    std::optional<vfx::VfxState> state = state_of({inst}, &white);
    const Frame f = clear_frame(3.0f);
    encode(state, f, 0);
    EXPECT_NEAR(texel(read_half(f.hdr[0]), kVfxW / 2, kVfxH / 2)[0], c.alpha, 2e-3f) << "at " << c.depth;
  }
}

TEST_F(VfxPassesTest, TheDepthOfFieldSeesTheNearestClaimEasedByCoverage) {
  const auto opaque = solid({255, 255, 255, 255});
  const auto half = solid({255, 255, 255, 128});
  const auto blank = solid({255, 255, 255, 0});
  struct Case {
    const char* what;
    std::vector<float> depths;  // drawn in this order
    const std::vector<std::uint8_t>* atlas;
    float expected;
  };
  const float half_cover = 128.0f / 255.0f;
  const Case cases[] = {
      {"an opaque sprite claims its own depth", {3.0f}, &opaque, 3.0f},
      {"half coverage eases the depth halfway in inverse depth", {3.0f}, &half,
       1.0f / ((1.0f - half_cover) / 10.0f + half_cover / 3.0f)},
      {"a transparent sprite leaves the scene's", {3.0f}, &blank, 10.0f},
      {"the nearer of two stays, drawn first", {3.0f, 5.0f}, &opaque, 3.0f},
      {"the nearer of two stays, drawn last", {5.0f, 3.0f}, &opaque, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<vfx::VfxInst> instances;
    for (const float depth : c.depths) instances.push_back(sprite(depth, 2.0f));
    std::optional<vfx::VfxState> state = state_of(instances, c.atlas);
    const Frame f = clear_frame(10.0f);
    encode(state, f, 0);
    const std::vector<float> depth = read_single(f.dof_depth);
    EXPECT_NEAR(depth[(kVfxH / 2) * kVfxW + kVfxW / 2], c.expected, c.expected * 2e-3f);
    EXPECT_EQ(depth[2 * kVfxW + 2], 10.0f) << "outside the sprites";
  }
}

TEST_F(VfxPassesTest, ATimedFrameWritesTheVfxPair) {
  if (!device_.has_feature(gpu::FeatureName::TimestampQuery)) GTEST_SKIP() << "no timestamps";
  auto created = gpu::PassTimer::create(device_, render::kPassNames);
  ASSERT_TRUE(created.has_value() && created->has_value());
  gpu::PassTimer& timer = **created;
  std::optional<vfx::VfxState> state = state_of({sprite(2.0f)});
  // From image 2 the frame is copied first: the copy begins the pair and the effects end it.
  encode(state, clear_frame(), 2, &timer);
  timer.map_timestamps();
  must(device_.wait());
  timer.read_timestamps();
  const std::vector<gpu::PassMs> frames = timer.take_finished();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].mask, 1u << 12);
  // A missing beginning reads as an implausible frame (none is taken) and
  // a missing end as an end before the beginning (no time).
  const std::optional<float> ms = frames[0].get("vfx");
  ASSERT_TRUE(ms);
  EXPECT_GT(*ms, 0.0f);
}

// ---- The procedural effects ----

// A volume of `kind` with box edge `size` at view depth `depth`, lit in
// warm colours, with the music and the highs up.
vfx::VfxInst volume(float kind, float depth, float size = 2.0f) {
  vfx::VfxInst inst;
  inst.pos = {0, 0, -depth, size};
  inst.col = {1.0f, 0.45f, 0.15f, 1.5f};
  inst.col2 = {0.6f, 0.2f, 1.0f, 1.0f};
  inst.a = {kind, 17, 0, 0};
  inst.b = {1.3f, 0, 1, 1};
  inst.c = {0, 0.5f, 0, 1e-3f};
  inst.d = {1, 0, 0, 1.75f};
  return inst;
}

// A storm bank with its flash in the middle of the box.
vfx::VfxInst storm(float depth) {
  vfx::VfxInst inst = volume(4, depth, 3.0f);
  inst.c = {0, 0, 0, 1e-3f};
  inst.d = {6, 0.6f, 0, 1.0f};
  return inst;
}

// A ring lattice of `rings` rings behind everything else.
vfx::VfxInst lattice(float rings) {
  vfx::VfxInst inst = volume(7, 5.0f, 3.6f);
  inst.col = {0.4f, 0.8f, 1.0f, 3.0f};
  inst.c = {rings, 0.7f, 0.9f, 1e-3f};
  inst.d = {1, 0, 0, 1};
  return inst;
}

// A glass solid of `kind` over the frame's stripes, turned a little.
vfx::VfxInst glass_solid(float kind) {
  vfx::VfxInst inst = volume(kind, 2.0f, 2.2f);
  inst.col = {0.9f, 0.95f, 1.0f, 1.0f};
  inst.col2 = {1.0f, 0.6f, 0.9f, 1.0f};
  inst.a = {kind, 5, 0, 0.4f};
  inst.b = {0.07f, 0.3f, 0.5f, 0};
  inst.c = {0, 0, 0, 0.02f};
  inst.d = {1, 0.05f, 0.6f, 1.15f};
  return inst;
}

// Vertical stripes for glass to bend.
std::vector<float> stripes() {
  std::vector<float> rgba;
  for (std::uint32_t y = 0; y < kVfxH; ++y) {
    for (std::uint32_t x = 0; x < kVfxW; ++x) {
      const bool on = (x / 4) % 2 == 0;
      rgba.insert(rgba.end(), {on ? 0.9f : 0.05f, on ? 0.5f : 0.1f, 0.2f, 1.0f});
    }
  }
  return rgba;
}

class VfxEffectsTest : public VfxPassesTest {
 protected:
  // The picture `instances` draw over `under` with the scene at `scene_depth`.
  std::vector<float> effects(std::vector<vfx::VfxInst> instances, float quality = 1.0f, float scene_depth = kPassSky,
                             const std::vector<float>& under = {}) {
    std::optional<vfx::VfxState> state = state_of(std::move(instances));
    state->frame_uniform.fwd[3] = quality;
    state->frame_uniform.right[3] = beat_;
    const auto image = under.empty() ? uniform_rgba(kVfxW, kVfxH, {0, 0, 0, 1}) : under;
    const Frame f = frame_of({image, image, image, image}, scene_depth);
    encode(state, f, 0);
    last_depth_ = read_single(f.dof_depth);
    return read_half(f.hdr[0]);
  }
  // The largest colour a picture over black holds.
  static float brightest(const std::vector<float>& picture) {
    float most = 0.0f;
    for (std::size_t i = 0; i < picture.size(); i += 4) most = std::max({most, picture[i], picture[i + 1], picture[i + 2]});
    return most;
  }
  std::vector<float> last_depth_;
  float beat_ = 0.0f;
};

TEST_F(VfxEffectsTest, AVolumeWhollyBehindTheSceneSurfaceDrawsNothing) {
  vfx::VfxInst crown = volume(1, 3.0f);
  crown.c = {-0.6f, 0.45f, 0, 1e-3f};  // the skull low in the box
  for (const vfx::VfxInst& inst : {crown, volume(2, 3.0f), volume(3, 3.0f), storm(3.0f)}) {
    SCOPED_TRACE(testing::Message() << "kind " << inst.a[0]);
    EXPECT_GT(brightest(effects({inst})), 0.02f) << "in front of the sky";
    // The box spans depths 2 to 4 (storm 1.5 to 4.5); the scene surface at 1.4 hides it all.
    const std::vector<float> hidden = effects({inst}, 1.0f, 1.4f);
    EXPECT_EQ(brightest(hidden), 0.0f);
  }
}

TEST_F(VfxEffectsTest, QualityZeroDrawsAsHighQuality) {
  for (const vfx::VfxInst& inst : {volume(2, 3.0f), storm(3.0f), lattice(4), glass_solid(10)}) {
    SCOPED_TRACE(testing::Message() << "kind " << inst.a[0]);
    const std::vector<float> high = effects({inst}, 1.0f, kPassSky, stripes());
    EXPECT_EQ(effects({inst}, 0.0f, kPassSky, stripes()), high);
    if (inst.a[0] != 7.0f) {
      EXPECT_NE(effects({inst}, 0.3f, kPassSky, stripes()), high) << "fewer steps or taps show";
    }
  }
}

TEST_F(VfxEffectsTest, ARingLatticeDrawsWholeRingsOfItsClampedCount) {
  struct Case {
    float rings, same_as;
  };
  for (const Case c : {Case{1.5f, 2}, Case{2.9f, 2}, Case{12, 8}}) {
    EXPECT_EQ(effects({lattice(c.rings)}), effects({lattice(c.same_as)})) << c.rings;
  }
  EXPECT_NE(effects({lattice(3)}), effects({lattice(2)}));
  EXPECT_NE(effects({lattice(8)}), effects({lattice(7)}));
}

TEST_F(VfxEffectsTest, ChainsDrawWholeStrandsOfTheirClampedCount) {
  vfx::VfxInst chains = lattice(0);
  chains.a[0] = 8;
  chains.c = {2.5f, 0.12f, 0.05f, 1e-3f};
  const std::vector<float> two_and_half = effects({chains});
  chains.c[0] = 2;
  EXPECT_EQ(two_and_half, effects({chains}));
  EXPECT_GT(brightest(two_and_half), 0.02f);
  chains.c[0] = 0;  // at least one strand
  EXPECT_GT(brightest(effects({chains})), 0.02f);
}

TEST_F(VfxEffectsTest, LeaksClaimNoDepthAndBrightAdditiveEffectsDo) {
  vfx::VfxInst leak = volume(14, 2.0f);
  leak.col = {1, 1, 1, 40};  // far brighter than any coverage needs
  const std::vector<float> picture = effects({leak}, 1.0f, 10.0f);
  EXPECT_GT(brightest(picture), 0.1f);
  EXPECT_TRUE(std::ranges::all_of(last_depth_, [](float d) { return d == 10.0f; }));

  // The fractal draws only light (alpha 0) and pulls the focus toward 2.6 m where it shines.
  vfx::VfxInst fractal = lattice(0);
  fractal.a[0] = 6;
  fractal.col[3] = 40.0f;
  fractal.c = {1.0f, 0.5f, 0, 1e-3f};
  const std::vector<float> glow = effects({fractal}, 1.0f, 10.0f);
  std::size_t pulled = 0;
  for (std::size_t i = 0; i < last_depth_.size(); ++i) {
    const float light = 0.3f * glow[i * 4] + 0.59f * glow[i * 4 + 1] + 0.11f * glow[i * 4 + 2];
    if (light >= 1.0f) {  // full coverage
      EXPECT_NEAR(last_depth_[i], 2.6f, 0.01f);
      ++pulled;
    }
    if (light == 0.0f) {
      EXPECT_GT(last_depth_[i], 9.9f);  // a glow too faint to show barely pulls
    }
  }
  EXPECT_GT(pulled, 0u);
}

TEST_F(VfxEffectsTest, GlitchZeroLeavesAnOrbitUnshifted) {
  // The slices jump on every quarter beat by the glitch: without it two
  // ticks draw alike, with it they differ.
  for (const float glitch : {0.0f, 2.0f}) {
    vfx::VfxInst prism = glass_solid(10);
    prism.a[2] = glitch;
    beat_ = 0.1f;
    const std::vector<float> one_tick = effects({prism}, 1.0f, kPassSky, stripes());
    beat_ = 3.6f;
    const std::vector<float> another = effects({prism}, 1.0f, kPassSky, stripes());
    EXPECT_EQ(one_tick == another, glitch == 0.0f) << glitch;
  }
}

TEST_F(VfxEffectsTest, AGlassHaloShowsWhereTheRayJustMissesTheSolid) {
  // A torus ring seen face-on: its hole is far from the solid, its rim close.
  vfx::VfxInst ring = glass_solid(12);
  ring.a = {12, 0, 0, 0};
  ring.b = {0, 0, 0, 0};
  const std::vector<float> picture = effects({ring}, 1.0f, kPassSky);
  EXPECT_GT(brightest(picture), 0.05f);
}

TEST_F(VfxEffectsTest, ProceduralEffectsMatchTheirGoldens) {
  vfx::VfxInst laser = volume(5, 3.0f);
  laser.pos = {0, -1.5f, -3.0f, 0.5f};
  laser.col = {1.0f, 0.3f, 0.8f, 2.0f};
  laser.c = {0, 0, 0, 1e-3f};
  const struct {
    const char* name;
    vfx::VfxInst inst;
    bool over_stripes;
  } cases[] = {{"vfx-fire", volume(2, 3.0f), false},       {"vfx-storm-flash", storm(3.0f), false},
               {"vfx-glass-prism", glass_solid(10), true}, {"vfx-ring-lattice", lattice(5), false},
               {"vfx-crown-laser", laser, false}};
  for (const auto& c : cases) {
    const std::vector<float> picture =
        effects({c.inst}, 1.0f, kPassSky, c.over_stripes ? stripes() : std::vector<float>{});
    EXPECT_TRUE(test_support::matches_golden(c.name, kVfxW, kVfxH, encoded(picture), {.levels = 2, .share = 0.002}))
        << c.name;
  }
}

}  // namespace
}  // namespace render_test
