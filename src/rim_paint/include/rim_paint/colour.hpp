#pragma once
// The light's colour: a colour temperature as 8-bit sRGB.
#include <cstdint>

namespace rim_paint {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour of black-body light at `kelvin` (6500 when not finite, else held
// to 1000 … 40000), by the usual curve fit.
Rgb kelvin_to_rgb(double kelvin);

// Each channel scaled by `factor` (1 keeps it), rounded and held to 0 … 255.
Rgb dimmed(Rgb colour, double factor);

// Rounds half away from zero and saturates into `std::uint8_t`; NaN gives 0.
std::uint8_t to_byte(double value);

}  // namespace rim_paint
