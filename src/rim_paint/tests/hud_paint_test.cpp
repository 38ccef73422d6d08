// The panel's picture: exact words where the colour table says what lies on
// a pixel, knobs where the values put them, the highlight and dimming rules,
// and one reference picture per scale kept as PNG.
#include "rim_paint/hud_paint.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_support/test_data.hpp"

namespace rim_paint {
namespace {

// Words worked out by hand from the colour table: premultiplied floats
// blended in order and rounded to bytes.
constexpr std::uint32_t kBodyWord = 0xD10F1015;        // 18, 20, 26 at 0.82
constexpr std::uint32_t kButtonOn6500 = 0xFDF5F4F1;    // 255, 254, 250 at 0.96 over the body
constexpr std::uint32_t kBareTrack = 0xD93A3B3F;       // white 0.18 over the body
constexpr std::uint32_t kFilledTrackOff = 0xEA939396;  // then white 0.45
constexpr std::uint32_t kSunOn = 0xFBECECEC;           // white 0.92 over the body
constexpr std::uint32_t kSunOff = 0xE887888A;          // white 0.5 over the body
constexpr std::uint32_t kHighlightWord = 0xD5222328;   // white 0.08 over the body

struct Picture {
  HudLayout layout;
  std::vector<std::uint32_t> words;
  std::uint32_t at(std::uint32_t i, std::uint32_t j) const { return words.at(std::size_t{j} * layout.width + i); }
};

Picture render(double scale, HudValues values, std::uint8_t highlight = kNone) {
  const HudLayout layout = HudLayout::make(scale);
  return {layout, render_hud(layout, values, highlight)};
}

const HudValues kLit{.brightness = 70, .kelvin = 6500, .thickness = 40, .on = true};

TEST(HudPaint, OneWordPerPixel) {
  for (double scale : {1.0, 2.0, 1.5}) {
    const Picture p = render(scale, kLit);
    EXPECT_EQ(p.words.size(), std::size_t{p.layout.width} * p.layout.height) << scale;
  }
}

TEST(HudPaint, ButtonOnShowsTheTemperatureColour) {
  // Below the power symbol, well inside the button's disc (centre 15, 15).
  EXPECT_EQ(render(1, kLit).at(15, 23), kButtonOn6500);
}

TEST(HudPaint, BodyInteriorIsTheBodyColour) {
  // Left of the button, clear of the border line.
  EXPECT_EQ(render(1, kLit).at(2, 15), kBodyWord);
}

TEST(HudPaint, CornersAreTransparent) {
  for (double scale : {1.0, 2.0}) {
    const Picture p = render(scale, kLit, kClose);
    const std::uint32_t right = p.layout.width - 1, bottom = p.layout.height - 1;
    for (auto [i, j] : {std::pair{0u, 0u}, {right, 0u}, {0u, bottom}, {right, bottom}})
      EXPECT_EQ(p.at(i, j), 0u) << "scale " << scale << " pixel " << i << "," << j;
  }
}

// The centre of the knob's fully white pixels on the row's middle line, in
// bitmap pixels (nothing when no pixel is fully white).
std::optional<double> knob_centre(const Picture& p, const HudRow& row) {
  const auto j = static_cast<std::uint32_t>(row.track.y + row.track.h / 2 - 0.5);
  double sum = 0;
  int count = 0;
  for (auto i = static_cast<std::uint32_t>(row.hit.x); i < row.hit.x + row.hit.w; ++i)
    if (p.at(i, j) == 0xFFFFFFFF) {
      sum += i + 0.5;
      ++count;
    }
  if (count == 0) return std::nullopt;
  return sum / count;
}

TEST(HudPaint, KnobsSitWhereTheValuesPutThem) {
  struct Case {
    HudValues values;
    double brightness, kelvin, thickness;  // expected fraction along each track
  };
  const Case cases[] = {
      {{.brightness = 10, .kelvin = 9000, .thickness = 0, .on = true}, 0, 0, 0},
      {{.brightness = 100, .kelvin = 2700, .thickness = 100, .on = true}, 1, 1, 1},
      {{.brightness = 55, .kelvin = 5850, .thickness = 50, .on = true}, 0.5, 0.5, 0.5},
      {{.brightness = 0, .kelvin = 12000, .thickness = -5, .on = true}, 0, 0, 0},
      {{.brightness = 300, .kelvin = 1000, .thickness = 250, .on = true}, 1, 1, 1},
  };
  for (double scale : {1.0, 2.0}) {
    for (const Case& c : cases) {
      const Picture p = render(scale, c.values);
      const double expected[] = {c.brightness, c.kelvin, c.thickness};
      for (int r = 0; r < 3; ++r) {
        const HudRow& row = p.layout.rows[r];
        const auto centre = knob_centre(p, row);
        ASSERT_TRUE(centre) << "row " << r;
        EXPECT_NEAR(*centre, row.track.x + expected[r] * row.track.w, 0.5)
            << "scale " << scale << " row " << r << " kelvin " << c.values.kelvin;
      }
    }
  }
}

TEST(HudPaint, OffAtTheBottomValuesHasEmptyFillsAndDimmedIconsAndKnobs) {
  const Picture off = render(1, {.brightness = 10, .kelvin = 6500, .thickness = 0, .on = false});
  const HudLayout& l = off.layout;
  // Near the right end of the brightness and thickness tracks: no fill.
  for (const HudRow& row : {l.rows[0], l.rows[2]})
    EXPECT_EQ(off.at(static_cast<std::uint32_t>(row.track.x + row.track.w - 4), 14), kBareTrack) << int(row.kind);
  const Picture full = render(1, {.brightness = 100, .kelvin = 6500, .thickness = 100, .on = false});
  EXPECT_EQ(full.at(100, 14), kFilledTrackOff) << "the fill at its dimmed alpha";
  // The sun's middle (icon centre 40, 15).
  EXPECT_EQ(off.at(39, 14), kSunOff);
  EXPECT_EQ(render(1, kLit).at(39, 14), kSunOn);
  EXPECT_FALSE(knob_centre(off, l.rows[0])) << "a knob at 0.7 is never fully white";
  EXPECT_TRUE(knob_centre(render(1, kLit), l.rows[0]));
}

TEST(HudPaint, HighlightDrawsOnlyItsOwnBackground) {
  // A pixel inside each control's highlight band and clear of its drawing.
  const std::pair<std::uint8_t, std::pair<std::uint32_t, std::uint32_t>> bands[] = {
      {kBrightness, {35, 5}}, {kKelvin, {135, 5}}, {kThickness, {235, 5}}, {kClose, {331, 7}}};
  for (const bool on : {false, true}) {
    HudValues values = kLit;
    values.on = on;
    const Picture none = render(1, values, kNone);
    for (const auto& [kind, pixel] : bands) {
      EXPECT_EQ(none.at(pixel.first, pixel.second), kBodyWord) << int(kind);
      for (const auto& [other, other_pixel] : bands)
        EXPECT_EQ(render(1, values, other).at(pixel.first, pixel.second), other == kind ? kHighlightWord : kBodyWord)
            << "highlight " << int(other) << " at the band of " << int(kind);
    }
  }
}

TEST(HudPaint, ToggleHighlightChangesOnlyTheOffButtonsAlpha) {
  const Picture lit = render(1, kLit, kNone);
  EXPECT_EQ(render(1, kLit, kToggle).words, lit.words) << "no change while on";

  HudValues off = kLit;
  off.on = false;
  const Picture plain = render(1, off, kNone);
  const Picture highlighted = render(1, off, kToggle);
  const Rect& t = plain.layout.toggle;
  int changed = 0;
  for (std::uint32_t j = 0; j < plain.layout.height; ++j)
    for (std::uint32_t i = 0; i < plain.layout.width; ++i) {
      if (plain.at(i, j) == highlighted.at(i, j)) continue;
      ++changed;
      EXPECT_TRUE(i >= t.x && i < t.x + t.w && j >= t.y && j < t.y + t.h) << i << "," << j;
      EXPECT_GT(highlighted.at(i, j), plain.at(i, j)) << "more opaque or brighter at " << i << "," << j;
    }
  EXPECT_GT(changed, 100);
}

TEST(HudPaint, NoChannelExceedsAlpha) {
  for (double scale : {1.0, 2.0, 1.25})
    for (const bool on : {false, true})
      for (std::uint8_t highlight : {kToggle, kBrightness, kKelvin, kThickness, kClose, kNone}) {
        const Picture p = render(scale, {.brightness = 40, .kelvin = 3300, .thickness = 75, .on = on}, highlight);
        for (std::uint32_t word : p.words) {
          const std::uint32_t alpha = word >> 24;
          ASSERT_TRUE((word >> 16 & 0xff) <= alpha && (word >> 8 & 0xff) <= alpha && (word & 0xff) <= alpha)
              << std::hex << word << " scale " << scale << " on " << on << " highlight " << int(highlight);
        }
      }
}

// The picture as Cairo reads it back from PNG: PNG keeps straight alpha, so a
// picture is compared after the same trip through the format.
std::vector<std::uint32_t> through_png(cairo_surface_t* surface) {
  std::string png;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* out, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
  } reader{png};
  cairo_surface_t* back = cairo_image_surface_create_from_png_stream(
      [](void* in, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(in);
        if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(r->bytes.data() + r->at, length, data);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  std::vector<std::uint32_t> words;
  cairo_surface_flush(back);
  const int width = cairo_image_surface_get_width(back), height = cairo_image_surface_get_height(back);
  const int stride = cairo_image_surface_get_stride(back);
  const unsigned char* data = cairo_image_surface_get_data(back);
  for (int j = 0; data && j < height; ++j)
    for (int i = 0; i < width; ++i) words.push_back(reinterpret_cast<const std::uint32_t*>(data + j * stride)[i]);
  cairo_surface_destroy(back);
  return words;
}

cairo_surface_t* surface_of(const Picture& p) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(p.layout.width), int(p.layout.height));
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  for (std::uint32_t j = 0; j < p.layout.height; ++j)
    for (std::uint32_t i = 0; i < p.layout.width; ++i)
      reinterpret_cast<std::uint32_t*>(data + j * stride)[i] = p.at(i, j);
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Set ZZ_WRITE_HUD_PICTURES=1 to write the reference pictures afresh (then
// look at them before committing).
TEST(HudPaint, MatchesTheReferencePictures) {
  struct Case {
    double scale;
    HudValues values;
    std::uint8_t highlight;
    const char* file;
  };
  const Case cases[] = {
      {1, {.brightness = 70, .kelvin = 4200, .thickness = 40, .on = true}, kKelvin, "hud_scale1.png"},
      {2, {.brightness = 35, .kelvin = 7600, .thickness = 80, .on = false}, kClose, "hud_scale2.png"},
  };
  for (const Case& c : cases) {
    cairo_surface_t* surface = surface_of(render(c.scale, c.values, c.highlight));
    const std::filesystem::path file = test_support::test_data() / c.file;
    if (std::getenv("ZZ_WRITE_HUD_PICTURES")) {
      ASSERT_EQ(cairo_surface_write_to_png(surface, file.c_str()), CAIRO_STATUS_SUCCESS);
    }
    cairo_surface_t* reference = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(reference), CAIRO_STATUS_SUCCESS) << file;
    EXPECT_EQ(through_png(surface), through_png(reference)) << file;
    cairo_surface_destroy(reference);
    cairo_surface_destroy(surface);
  }
}

}  // namespace
}  // namespace rim_paint
