/*
 * Works out each channel in floating point and passes it through `to_byte`, which does the
 * rounding and limiting for both conversions.
 */
#include "rim_paint/colour.hpp"

#include <algorithm>
#include <cmath>

namespace rim_paint {

std::uint8_t to_byte(double value) {
  // A NaN would pass through the clamp, and converting it to an integer is undefined.
  if (std::isnan(value)) return 0;
  return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
}

Rgb kelvin_to_rgb(double kelvin) {
  const double k = std::isfinite(kelvin) ? std::clamp(kelvin, 1000.0, 40000.0) : 6500.0;
  const double t = k / 100.0;
  const double red = t <= 66 ? 255.0 : 329.698727446 * std::pow(t - 60, -0.1332047592);
  const double green =
      t <= 66 ? 99.4708025861 * std::log(t) - 161.1195681661 : 288.1221695283 * std::pow(t - 60, -0.0755148492);
  double blue = 255.0;
  // The zero branch also keeps the logarithm away from 0, which t = 10 (1000 K) would reach.
  if (t < 66) blue = t <= 19 ? 0.0 : 138.5177312231 * std::log(t - 10) - 305.0447927307;
  return {to_byte(red), to_byte(green), to_byte(blue)};
}

Rgb dimmed(Rgb colour, double factor) {
  return {to_byte(colour.red * factor), to_byte(colour.green * factor), to_byte(colour.blue * factor)};
}

}  // namespace rim_paint
