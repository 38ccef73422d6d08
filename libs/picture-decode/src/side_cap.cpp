/*
 * Checks a picture's sides against a cap and words the refusal; a side equal to its cap passes.
 */
#include "picture_decode/side_cap.hpp"

namespace picture_decode {

std::optional<std::string> refuse_size(std::string_view what, std::uint32_t width, std::uint32_t height,
                                       SideCap cap) {
  // Tested first, because a zero side would pass the cap comparison.
  if (width == 0 || height == 0) return std::string(what) + " has no pixels";
  if (width <= cap.width && height <= cap.height) return std::nullopt;
  return std::string(what) + " " + std::to_string(width) + " x " + std::to_string(height) + " is larger than " +
         std::to_string(cap.width) + " x " + std::to_string(cap.height);
}

}  // namespace picture_decode
