#pragma once
// Animated GIFs as scene inputs, with a decoder of our own: the whole file is
// decoded at open into full-canvas frames, so that choosing the picture for a
// frame time costs a lookup. Every limit is checked before memory is taken:
// 64 MiB of file, sides up to 4096, 256 MiB and 65,536 stored frames.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scene_src/input.hpp"

namespace scene_src::gif {

inline constexpr const char* kFileTooBig = "This GIF is too big to show (over 64 MB).";
inline constexpr const char* kNotAGif = "This is not a GIF.";
inline constexpr const char* kCutShort = "This GIF is cut short.";
inline constexpr const char* kTooLarge = "This GIF is too big to show (largest is 4096 x 4096).";
inline constexpr const char* kDamaged = "This GIF is damaged.";
inline constexpr const char* kNoColours = "This GIF is damaged (no colours).";
inline constexpr const char* kTooManyFrames = "This GIF is too big to show (over 256 MB once opened).";
inline constexpr const char* kBadCodeSize = "This GIF is damaged (bad code size).";
inline constexpr const char* kNoPictures = "This GIF has no pictures.";

struct GifFrame {
  // The whole canvas after this image was drawn: width x height x 4 bytes,
  // B, G, R, A, rows packed; drawn pixels are opaque, pixels no image
  // covered stay (0, 0, 0, 0).
  std::vector<std::uint8_t> pixels;
  std::uint32_t delay = 0;  // milliseconds, at least 20
};

struct GifAnim {
  std::vector<GifFrame> frames;  // in file order, at least one
  std::uint32_t width = 0;       // the logical screen, 1 to 4096 a side
  std::uint32_t height = 0;
};

// Decodes a whole GIF; fails with one of the messages above. Bad or short
// compressed data is not an error: that image's missing pixels stay as the
// canvas had them. A loop count in the file is ignored: it always loops.
std::expected<GifAnim, std::string> decode_capped(std::span<const std::uint8_t> bytes);

// The order in which an image's decoded rows land on its rows: 0 to
// height - 1, or for an interlaced image the four passes (0, 8), (4, 8),
// (2, 4), (1, 2) as (start, step).
std::vector<std::uint32_t> interlaced_rows(std::uint32_t height, bool interlaced);

class GifInput final : public SceneInput {
 public:
  // Fails with "cannot open {path}: {reason}", kFileTooBig (before reading),
  // or a message of `decode_capped`.
  static std::expected<std::unique_ptr<GifInput>, std::string> open(const std::filesystem::path& path);

  // The frame for the time since the first call, looping; the seq rises by
  // one whenever the frame changes. Always a picture.
  std::optional<PicView> latest(Instant now) override;
  std::pair<std::uint32_t, std::uint32_t> size() const override { return {anim_.width, anim_.height}; }

 private:
  explicit GifInput(GifAnim anim);

  GifAnim anim_;
  std::uint64_t total_ms_ = 0;  // every delay summed
  std::optional<Instant> start_;
  std::size_t shown_ = 0;
  std::uint64_t seq_ = 0;
};

}  // namespace scene_src::gif
