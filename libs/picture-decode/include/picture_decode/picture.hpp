#pragma once
// Still pictures from their file bytes, PNG, JPEG or WebP, as straight RGBA:
// the one picture decoder of the programs. The caller's size check sees the
// size the header gives before any pixel memory is taken, so a small file
// cannot claim gigabytes. Plain functions, safe on any thread.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace picture_decode {

enum class Kind : std::uint8_t { Png, Jpeg, Webp };

// The kind the file's first bytes announce; nothing for any other (a GIF) or too few bytes.
std::optional<Kind> kind_of(std::span<const std::uint8_t> bytes);

struct Rgba {
  std::uint32_t width = 0;   // at least 1
  std::uint32_t height = 0;  // at least 1
  // width x height x 4 bytes, R, G, B, A with straight alpha, rows packed,
  // top row first; opaque pictures carry alpha 255.
  std::vector<std::uint8_t> pixels;
};

// Called with the header's width and height (either may be 0): nothing when
// the picture may be decoded, else why not.
using SizeCheck = std::function<std::optional<std::string>(std::uint32_t width, std::uint32_t height)>;

struct Failure {
  // Refused by the size check, whose text `text` is; else the bytes do not
  // decode and `text` is the decoder's: libpng's or libjpeg's own, "not a WebP
  // picture", "the WebP picture does not decode", "picture has no pixels", or
  // "not a PNG, JPEG or WebP picture" when the kind is unknown.
  bool refused = false;
  std::string text;
  friend bool operator==(const Failure&, const Failure&) = default;
};

struct Options {
  // The most libpng may hold for one chunk (text, colour profiles) while it
  // reads; 0 keeps libpng's own bound.
  std::size_t png_chunk_bytes = 0;
};

using Decoded = std::expected<Rgba, Failure>;

// Decodes `bytes` as a picture of `kind`. A progressive JPEG's scans are
// limited, so a file of thousands of scans fails instead of taking minutes.
Decoded decode(std::span<const std::uint8_t> bytes, Kind kind, const SizeCheck& check, const Options& options = {});
// The same for the kind `kind_of` finds.
Decoded decode(std::span<const std::uint8_t> bytes, const SizeCheck& check, const Options& options = {});

}  // namespace picture_decode
