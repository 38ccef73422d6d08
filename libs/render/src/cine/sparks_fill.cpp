// The uniforms of the two sparks systems: the travel sparks of the world
// director's flights and the renderer's own sparks. Floats a frame does not
// write keep their last values.
#include <algorithm>
#include <bit>
#include <cstring>

#include "render/detail/cine/frame_fills.hpp"

namespace render::cine {
namespace {

using Floats = std::array<float, kSparkFloats>;

// std::bit_cast compiles only when both types have the same size, so IntroU must be exactly
// kSparkFloats floats long. The fill functions read the whole struct, change some floats and store
// it back, which is how the untouched ones survive.
Floats floats_of(const classic::IntroU& u) { return std::bit_cast<Floats>(u); }
void store(classic::IntroU& u, const Floats& f) { u = std::bit_cast<classic::IntroU>(f); }

// There is no bounds check: at plus the number of values must not exceed kSparkFloats.
void put(Floats& f, std::size_t at, std::span<const float> values) { std::ranges::copy(values, f.begin() + at); }

// Floats 0 to 7 and 14, 15, the same in both systems.
void put_frame(Floats& f, const SparksFrame& frame) {
  // The max with 1 keeps the reciprocals finite: a width of 0 gives 1, while float 0 still holds
  // 0.
  const float values[] = {frame.width,
                          frame.height,
                          1.0f / std::max(frame.width, 1.0f),
                          1.0f / std::max(frame.height, 1.0f),
                          frame.time,
                          frame.beat,
                          std::clamp(frame.kick, 0.0f, 1.0f),
                          std::clamp(frame.energy, 0.0f, 1.0f)};
  put(f, 0, values);
  f[14] = 1.0f;
  f[15] = 3.0f;
}

// Bright enough and saturated enough: (1.0, 0.7, 0.6) gives 0.4 and passes, (1.0, 0.9, 0.8) gives
// 0.2 and fails. The brightness test comes first and so also prevents a division by zero for
// black.
bool vivid(const core::scene::LinearRgb& c) {
  const float hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
  return hi > 0.05f && (hi - lo) / hi >= 0.35f;
}

}  // namespace

// Returns how many entries were written. Entries past that count keep older colours, so readers
// must go by the count. An empty palette writes nothing and returns 0.
std::size_t sparks_palette(std::span<const core::scene::LinearRgb> palette, classic::IntroU& u) {
  constexpr std::size_t kMost = 32;
  std::vector<core::scene::LinearRgb> chosen;
  for (const auto& c : palette) {
    if (vivid(c) && chosen.size() < kMost) chosen.push_back(c);
  }
  // With no vivid colour at all, the first 32 of the palette are used as they are.
  if (chosen.empty()) chosen.assign(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(std::min(palette.size(), kMost)));
  Floats f = floats_of(u);
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const float entry[] = {chosen[i][0], chosen[i][1], chosen[i][2], 0.0f};
    put(f, kSparkPalette + 4 * i, entry);
  }
  store(u, f);
  return chosen.size();
}

// Layout in floats: previous_vp at 0, row.m at 16, then f at 32, g at 36, i at 40, n at 44 and
// sparks_vector at 48. start_block() relies on these offsets.
FaceBlock face_block(const Mat4& previous_vp, const ElemU& row, const Vec4& sparks_vector) {
  FaceBlock b{};
  std::memcpy(b.data(), &previous_vp, 64);
  std::memcpy(b.data() + 16, &row.m, 64);
  const Vec4* vectors[] = {&row.f, &row.g, &row.i, &row.n, &sparks_vector};
  for (std::size_t v = 0; v < 5; ++v) std::ranges::copy(*vectors[v], b.begin() + 32 + 4 * static_cast<std::ptrdiff_t>(v));
  return b;
}

std::optional<FaceBlock> face_block(const std::optional<Mat4>& previous_vp, bool tracking,
                                    std::span<const ElemU> rows, const Vec4& sparks_vector) {
  if (!previous_vp || !tracking) return std::nullopt;
  // The first row with f[3] above 0.5 wins, and without one there is no block.
  const auto row = std::ranges::find_if(rows, [](const ElemU& e) { return e.f[3] > 0.5f; });
  if (row == rows.end()) return std::nullopt;
  return face_block(*previous_vp, *row, sparks_vector);
}

void fill_first_sparks(classic::IntroU& u, const SparksFrame& frame, const core::world_director::TravelState& travel,
                       std::size_t palette_count, const std::optional<FaceBlock>& face) {
  Floats f = floats_of(u);
  put_frame(f, frame);
  f[12] = travel.progress;
  f[13] = 1.0f;
  f[16] = travel.from_face ? 1.0f : -1.0f;
  f[17] = static_cast<float>(palette_count);
  f[18] = face ? 1.0f : 0.0f;
  f[19] = 0.0f;
  // Without a face the old block stays in place, and f[18] = 0 marks it as not current.
  if (face) put(f, kSparkFace, *face);
  store(u, f);
}

FaceBlock start_block(FaceBlock block, const Vec4& start_frame) {
  const float face_scale = block[51], start_scale = start_frame[3];
  // The negated tests also catch NaN, and the block is then returned unchanged.
  if (!(face_scale > 0.0f) || !(start_scale > 0.0f)) return block;
  // Re-expresses the vector at 48 relative to the start frame: 3 against a start of 1 at scale 2
  // gives 4, and a face scale of 6 becomes 3.
  for (std::size_t k = 0; k < 3; ++k) block[32 + k] = (block[48 + k] - start_frame[k]) * start_scale;
  block[35] = face_scale / start_scale;
  return block;
}

void fill_second_sparks(classic::IntroU& u, const SparksFrame& frame, const SecondSparks& second,
                        const std::optional<FaceBlock>& face) {
  Floats f = floats_of(u);
  put_frame(f, frame);
  f[12] = second.value;
  f[13] = second.strength;
  if (face) {
    f[18] = 1.0f;
    // The change is made on a copy because the override below must start from the face's original
    // vector at 48.
    FaceBlock own = *face;
    std::ranges::copy(second.vector, own.begin() + 48);
    put(f, kSparkFace, own);
  }
  if (second.override_on) {
    put(f, kSparkOverride, start_block(second.override_block, second.start_frame));
  } else if (face) {
    put(f, kSparkOverride, start_block(*face, second.start_frame));
  }
  store(u, f);
}

}  // namespace render::cine
