#include "player/frame/keyed_row.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "player/frame/kept_keys.hpp"
#include "player/frame/testing/test_frames.hpp"

namespace {

using player::frame::KeyedRow;
using player::frame::RowBuild;

// Straight integer forms of coverage and mixing, to check the row against.
std::uint8_t coverage(unsigned alpha, unsigned opacity) {
  const unsigned k = alpha * opacity;
  return k > 64897 ? 255 : k < 128 ? 0 : static_cast<std::uint8_t>((k + 127) / 255);
}
std::uint8_t mixed(unsigned s, unsigned d, unsigned a) { return static_cast<std::uint8_t>((s * a + d * (255 - a) + 127) / 255); }

// 21 output columns over 13 distinct source columns: two blocks of eight on
// vector lanes and a tail of five, with runs of one and two columns.
const std::vector<std::uint32_t> kRuns{0, 0, 1, 2, 2, 3, 4, 4, 5, 6, 6, 7, 7, 8, 9, 9, 10, 11, 11, 12, 12};

// Draws the row keyed from `sources` over a patterned row (in place and
// from another row) and over black, and checks every byte against the
// straight formulas. With `kept` the row takes the key kept from another
// row keyed from the same sources (as a clip frame drawn again does).
void expect_row(const std::vector<std::uint32_t>& sources, RowBuild build, unsigned opacity, bool keyed,
                const std::vector<std::uint32_t>& runs = kRuns, bool kept = false) {
  const std::string what = std::string(player::frame::testing::build_name(build)) + ", opacity " + std::to_string(opacity) +
                           (keyed ? ", keyed" : ", not keyed") + (kept ? ", kept" : "");
  player::frame::KeyMemo memo(player::frame::default_key());
  KeyedRow row(runs, sources.size(), static_cast<std::uint8_t>(opacity), keyed ? &memo : nullptr, build);
  if (kept) {  // the row's own source pixels are never set
    KeyedRow first(runs, sources.size(), 255, keyed ? &memo : nullptr, build);
    std::copy(sources.begin(), sources.end(), first.source_pixels());
    first.key_row();
    std::vector<std::uint32_t> keys;
    for (std::size_t u = 0; u < sources.size(); ++u)
      keys.push_back(player::frame::kept_key(first.keyed_pixels()[u], first.key_alphas()[u]));
    row.key_row_as(keys.data());
  } else {
    std::copy(sources.begin(), sources.end(), row.source_pixels());
    row.key_row();
  }
  std::vector<std::uint8_t> out(runs.size() * 4);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 37);
  const std::vector<std::uint8_t> before = out;
  row.draw(out.data());
  // Over a row elsewhere: the same bytes as in place.
  std::vector<std::uint8_t> apart(out.size(), 7);
  row.draw_over(apart.data(), before.data());
  ASSERT_EQ(apart, out) << what << ": over a row elsewhere";
  // Over black the row is the same as over a black picture, whatever was there.
  std::vector<std::uint8_t> black_row(out.size(), 99);
  row.draw_over_black(black_row.data());
  if (!keyed && opacity == 255) {
    // Neither key nor opacity: no keying asked for, each column its run's pixel made opaque.
    KeyedRow plain(runs, sources.size(), 255, nullptr, build);
    std::copy(sources.begin(), sources.end(), plain.source_pixels());
    std::vector<std::uint8_t> opaque_row = before;
    plain.draw_opaque(opaque_row.data());
    for (std::size_t x = 0; x < runs.size(); ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(opaque_row[4 * x + c], c == 3 ? 255 : (sources[runs[x]] >> 8 * c) & 0xFF)
            << what << ": opaque, column " << x << " channel " << c;
  }
  for (std::size_t x = 0; x < runs.size(); ++x) {
    const std::uint32_t s = sources[runs[x]];
    const std::uint8_t b = s & 0xFF, g = (s >> 8) & 0xFF, r = (s >> 16) & 0xFF;
    const auto k = keyed ? player::frame::key_pixel(r, g, b) : player::frame::Keyed{g, 255};
    const unsigned a = coverage(k.alpha, opacity);
    const std::uint8_t want[4] = {b, k.green, r, 255};
    for (int c = 0; c < 4; ++c) {
      const unsigned cover = c == 3 ? 255 : a;
      ASSERT_EQ(out[4 * x + c], mixed(want[c], before[4 * x + c], cover))
          << what << ": column " << x << " channel " << c;
      ASSERT_EQ(black_row[4 * x + c], mixed(want[c], c == 3 ? 255 : 0, cover))
          << what << ": over black, column " << x << " channel " << c;
    }
  }
}

TEST(KeyedRow, EachColumnTakesItsRunsPixelAndCoverage) {
  const std::vector<std::uint32_t> sources{0x102030, 0x33D900, 0xFFFFFF, 0x00D933, 0x000000, 0x405060, 0x20F010,
                                           0x808080, 0x00D933, 0x0A0B0C, 0xC0FFC0, 0x123456, 0x00D933};
  for (const RowBuild build : player::frame::testing::row_builds())
    for (const unsigned opacity : {255u, 200u, 1u})
      for (const bool keyed : {false, true}) expect_row(sources, build, opacity, keyed);
}

// Eight colours the key leaves alone (one block on vector lanes) take the
// opacity as their coverage; the keyed colours after them still key.
TEST(KeyedRow, ABlockTheKeyLeavesAloneCoversWithTheOpacity) {
  const std::vector<std::uint32_t> sources{0x102030, 0xFFFFFF, 0x000000, 0x405060, 0x808080, 0x0A0B0C, 0xC0C0C0,
                                           0x123456, 0x00D933, 0x33D900, 0x00D933, 0x20F010, 0x00D933};
  for (const RowBuild build : player::frame::testing::row_builds())
    for (const unsigned opacity : {255u, 200u, 1u}) expect_row(sources, build, opacity, true);
}

// Colours across the key's soft edge give many key alphas; each is mixed
// with every opacity as the formula says, in both forms.
TEST(KeyedRow, EveryOpacityMixesEachKeyAlphaAsTheFormula) {
  std::vector<std::uint32_t> sources, runs;
  std::set<int> alphas;
  for (std::uint32_t green = 0; green < 256; ++green)
    for (const std::uint32_t red_blue : {0x000000u, 0x300010u, 0x106030u}) {
      runs.push_back(static_cast<std::uint32_t>(sources.size()));
      sources.push_back(red_blue | green << 8);
      alphas.insert(player::frame::key_pixel((red_blue >> 16) & 0xFF, static_cast<std::uint8_t>(green), red_blue & 0xFF).alpha);
    }
  ASSERT_GE(alphas.size(), 50u) << "the fixture should cross the soft edge";
  for (const RowBuild build : player::frame::testing::row_builds())
    for (unsigned opacity = 0; opacity < 256; ++opacity) expect_row(sources, build, opacity, true, runs);
}

// A row that takes a kept key (of any alpha, at any opacity, whatever its
// sources' alpha bytes) draws the bytes of the key itself.
TEST(KeyedRow, AKeptKeyDrawsAsTheKeyItself) {
  std::vector<std::uint32_t> sources, runs;
  for (std::uint32_t green = 0; green < 256; ++green)
    for (const std::uint32_t red_blue : {0x000000u, 0x7F300010u, 0xFF106030u}) {
      runs.push_back(static_cast<std::uint32_t>(sources.size()));
      sources.push_back(red_blue | green << 8);
    }
  for (const RowBuild build : player::frame::testing::row_builds())
    for (const unsigned opacity : {255u, 200u, 77u, 1u})
      for (const bool keyed : {true, false}) expect_row(sources, build, opacity, keyed, runs, true);
}

// A keyed-out wall covers nothing: what is behind shows, made opaque.
TEST(KeyedRow, AKeyedOutWallLeavesWhatIsBehind) {
  const std::vector<std::uint32_t> wall(13, 0x00D933);
  for (const RowBuild build : player::frame::testing::row_builds())
    for (const unsigned opacity : {255u, 200u}) expect_row(wall, build, opacity, true);
}

}  // namespace
