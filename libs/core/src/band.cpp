// The music band levels and the bar ramp the stage passes share.
#include <cmath>

#include "core/band.hpp"
#include "core/curves.hpp"
#include "core/light.hpp"
#include "core/window.hpp"

namespace core::visuals {

float level(Band band, const features::MusicFrame& music) {
  switch (band) {
    case Band::Sub:
      return unit_clamp(music.sub);
    case Band::Bass:
      return unit_clamp(music.bass);
    case Band::Lowmid:
      // The mean of two bands: bass 0.4 and mid 0.8 give 0.6.
      return unit_clamp((music.bass + music.mid) * 0.5f);
    case Band::Mid:
      return unit_clamp(music.mid);
    case Band::High:
      return unit_clamp(music.high);
  }
  // Reached when `band` holds a value that no case names.
  return 0.0f;
}

float LightAudio::band_level(const features::MusicFrame& music) const { return level(band, music); }

float bar_ramp(float t, float start, float length) {
  // A length of 0 or less makes the ramp a step at `start` and keeps the division below away from
  // zero. With start 8 and length 4, t = 9 gives 0.25.
  if (length <= 0.0f) return t >= start ? 1.0f : 0.0f;
  return unit_clamp((t - start) / length);
}

}  // namespace core::visuals
