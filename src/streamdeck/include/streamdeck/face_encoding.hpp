#pragma once
// A drawn key face turned into the image bytes a keypad expects.
#include <cstdint>
#include <span>
#include <vector>

namespace streamdeck {

// One model's key image: `size` × `size` pixels, turned by `flip` and
// `rotation` (each 0, 1 or 2), sent as JPEG or as BMP.
struct FaceSpec {
  std::uint32_t size;
  std::uint8_t rotation;
  std::uint8_t flip;
  bool jpeg;

  friend bool operator==(const FaceSpec&, const FaceSpec&) = default;
};

// The JPEG quality of key images.
inline constexpr int kFaceJpegQuality = 90;

// The key image of `rgb`, a face of spec.size × spec.size pixels (rows top to
// bottom, three bytes red, green, blue per pixel), in the model's orientation
// and file format. Empty when the face has the wrong size or cannot be
// encoded: a key never gets part of an image.
std::vector<std::uint8_t> encode_face(const FaceSpec& spec, std::span<const std::uint8_t> rgb);

}  // namespace streamdeck
