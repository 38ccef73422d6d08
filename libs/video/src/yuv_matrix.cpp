/*
 * Builds the red, green and blue rows that turn luma and chroma samples, read as 0..1, into RGB by
 * a dot product; the fourth element is the constant term.
 */
#include "video/yuv_matrix.hpp"

namespace video {

Nv12Params yuv_to_rgb_matrix(bool bt709, bool full_range) {
  const double kb = bt709 ? 0.0722 : 0.114;
  const double kr = bt709 ? 0.2126 : 0.299;
  const double kg = 1.0 - kr - kb;
  // Luma scale and offset, chroma scale and offset.
  const double e = full_range ? 1.0 : 255.0 / 219.0;
  // Video-range black, code 16, reads as 16/255; `e` scales that to 16/219, and this offset brings
  // it to 0.
  const double g = full_range ? 0.0 : -16.0 / 219.0;
  const double f = full_range ? 1.0 : 255.0 / 224.0;
  const double k = full_range ? -128.0 / 255.0 : -128.0 / 224.0;
  const double cr_red = 2 * (1 - kr);
  const double cb_blue = 2 * (1 - kb);
  const double cb_green = -2 * kb * (1 - kb) / kg;
  const double cr_green = -2 * kr * (1 - kr) / kg;
  const auto row = [](double y, double cb, double cr, double constant) {
    return std::array<float, 4>{static_cast<float>(y), static_cast<float>(cb), static_cast<float>(cr),
                                static_cast<float>(constant)};
  };
  return {row(e, 0, cr_red * f, cr_red * k + g), row(e, cb_green * f, cr_green * f, (cb_green + cr_green) * k + g),
          row(e, cb_blue * f, 0, cb_blue * k + g)};
}

}  // namespace video
