// The colour of a colour temperature, and dimming it.
#include "rim_paint/colour.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace rim_paint {
namespace {

TEST(Colour, KnownTemperatures) {
  struct Case {
    double kelvin;
    Rgb rgb;
  };
  // 100 K gives the same colour as 1000 K, and NaN the same as 6500 K.
  for (const Case& c : {Case{6500, {255, 254, 250}}, Case{2700, {255, 167, 87}}, Case{9000, {210, 223, 255}},
                        Case{1000, {255, 68, 0}}, Case{100, {255, 68, 0}},
                        Case{std::numeric_limits<double>::quiet_NaN(), {255, 254, 250}}}) {
    EXPECT_EQ(kelvin_to_rgb(c.kelvin), c.rgb) << c.kelvin;
  }
}

TEST(Colour, DimmingRoundsEachChannel) {
  // Halves round up: 127.5, 83.5 and 43.5 become 128, 84 and 44.
  EXPECT_EQ(dimmed({255, 167, 87}, 0.5), (Rgb{128, 84, 44}));
  EXPECT_EQ(dimmed({255, 167, 87}, 1.0), (Rgb{255, 167, 87}));
  // Each channel saturates separately: 334 stops at 255 while 174 is kept.
  EXPECT_EQ(dimmed({255, 167, 87}, 2.0), (Rgb{255, 255, 174}));
}

}  // namespace
}  // namespace rim_paint
