#pragma once
// The largest picture a reader decodes, checked on the size a picture's
// header gives before any pixel memory is taken. Shared by the readers of
// pictures that arrive inside other files (model textures, key posters), so
// their refusals read alike.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace picture_decode {

struct SideCap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Nothing when a `what` of width x height may be decoded; otherwise why not:
// "{what} has no pixels" for a zero side, "{what} {w} x {h} is larger than
// {cap w} x {cap h}" when a side is over the cap.
std::optional<std::string> refuse_size(std::string_view what, std::uint32_t width, std::uint32_t height,
                                       SideCap cap);

}  // namespace picture_decode
