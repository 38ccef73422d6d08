#pragma once
// The key of the clip frame on air, kept while that frame is drawn again: a
// clip slower than the output, or one standing still, shows one frame in
// several output frames, and its key gives the same pixels each time. What
// is kept is each keyed pixel with its key alpha, so that a kept row is not
// read from the frame again; a frame shown once keeps nothing, so a clip at
// the output's rate pays nothing for it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "player/frame/green_key.hpp"
#include "vcam_core/frame.hpp"

namespace player::frame {

class KeptKeys {
 public:
  // Starts an output frame that draws `frame` of the clip numbered `clip`
  // with `distinct` columns a row. What was kept stays only when the clip,
  // the frame's buffer, size and time stamp and the columns are those of
  // last time: within one clip, a frame whose pixels change comes in
  // another buffer or with another time. Clip 0 keeps nothing.
  void begin(std::uint64_t clip, const vcam_core::DecodedFrame& frame, std::size_t distinct);
  // Source row `y`'s keyed pixels with their key alphas (see kept_key), one
  // per distinct column, as `keep` took them; null when not kept.
  const std::uint32_t* row(std::uint32_t y) const;
  // Asks for source row `y`'s kept pixels to be brought into the cache;
  // false when it is not kept.
  bool prefetch(std::uint32_t y) const;
  // Keeps source row `y`'s key from its keyed pixels and key alphas
  // (`distinct` each), when the frame is shown for at least the second time.
  void keep(std::uint32_t y, std::span<const std::uint32_t> pixels, std::span<const std::uint8_t> alpha);
  // Lets go of what was kept and of its memory.
  void forget();

 private:
  struct Identity {
    std::uint64_t clip;
    const std::uint8_t* bytes;
    std::size_t length;
    std::uint32_t width, height;
    std::uint64_t pts;
    std::size_t distinct;
    bool operator==(const Identity&) const = default;
  };

  std::optional<Identity> held_;
  bool again_ = false;              // the held frame is drawn again
  std::vector<std::uint8_t> kept_;  // per source row: 1 once kept
  std::vector<std::uint32_t> keys_;
};

// How a keyed pixel is kept: its colour bytes, and its key alpha in the alpha byte.
inline std::uint32_t kept_key(std::uint32_t keyed_pixel, std::uint8_t alpha) {
  return (keyed_pixel & 0x00FFFFFFu) | std::uint32_t{alpha} << 24;
}

// Kept pixels (see KeptKeys::row) back as keyed pixels with an alpha byte
// of 255 in `pixels` and their key alphas in `alpha`, by the row code's form `build`.
void put_back_key(std::uint32_t* pixels, std::uint8_t* alpha, const std::uint32_t* kept, std::size_t n,
                  RowBuild build);

}  // namespace player::frame
