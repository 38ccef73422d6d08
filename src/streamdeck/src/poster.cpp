// Video posters on keys: the WebP picture keyed over the dark background,
// cropped to its centred square and box-averaged to the key.
#include <algorithm>

#include "picture_decode/picture.hpp"
#include "picture_decode/side_cap.hpp"
#include "player/frame/green_key.hpp"
#include "streamdeck/face.hpp"
#include "streamdeck/poster_cache.hpp"

namespace streamdeck {
namespace face {
namespace {

// Posters are video stills; the cap bounds what decoding one may take (64 MiB).
constexpr picture_decode::SideCap kPosterCap{4096, 4096};

// The callback checks the picture's dimensions against the cap. A refusal and a decoding error
// look the same to the caller: no picture.
std::optional<picture_decode::Rgba> decode_webp(std::span<const std::uint8_t> bytes) {
  auto picture =
      picture_decode::decode(bytes, picture_decode::Kind::Webp, [](std::uint32_t width, std::uint32_t height) {
        return picture_decode::refuse_size("poster", width, height, kPosterCap);
      });
  if (!picture) return std::nullopt;
  return std::move(*picture);
}

// Adding 127 rounds to nearest. An alpha of 255 returns the colour unchanged and 0 the background;
// 200 over 20 at alpha 128 gives (25600 + 2540 + 127) / 255 = 110.
std::uint8_t over_background(std::uint8_t colour, std::uint8_t background, std::uint32_t alpha) {
  return static_cast<std::uint8_t>((colour * alpha + background * (255 - alpha) + 127) / 255);
}

}  // namespace

std::optional<Pixels> poster(std::span<const std::uint8_t> webp, std::uint32_t n, bool keyed) {
  const auto picture = decode_webp(webp);
  // A key size of 0 must stop here, because span_of divides by n.
  if (!picture || n == 0) return std::nullopt;
  const std::uint32_t width = picture->width, height = picture->height;

  // The centred square, as RGB over the dark background.
  const std::uint32_t m = std::min(width, height);
  // A 640 x 360 picture gives m = 360, left = 140 and top = 0.
  const std::uint32_t left = (width - m) / 2, top = (height - m) / 2;
  std::vector<std::uint8_t> square(std::size_t{m} * m * 3);
  for (std::uint32_t y = 0; y < m; ++y)
    for (std::uint32_t x = 0; x < m; ++x) {
      const std::uint8_t* p = picture->pixels.data() + (std::size_t{top + y} * width + left + x) * 4;
      std::uint8_t* o = &square[(std::size_t{y} * m + x) * 3];
      std::uint8_t green = p[1];
      std::uint32_t alpha = p[3];  // 255 for a poster without alpha
      if (keyed) {
        const auto key = player::frame::key_pixel(p[0], p[1], p[2]);
        green = key.green;
        // The smaller alpha wins, so keying can only make a pixel clearer, and what was
        // transparent in the file stays so.
        alpha = std::min<std::uint32_t>(alpha, key.alpha);
      }
      // A shortcut for opaque pixels; blending at alpha 255 would give the same bytes.
      if (!keyed && alpha == 255) {
        o[0] = p[0], o[1] = p[1], o[2] = p[2];
      } else {
        o[0] = over_background(p[0], kDarker.r, alpha);
        o[1] = over_background(green, kDarker.g, alpha);
        o[2] = over_background(p[2], kDarker.b, alpha);
      }
    }

  // Box averaging: every key pixel takes the mean of at least one poster pixel.
  Pixels face(std::size_t{n} * n * 3);
  // The source range [from, to) for key pixel i. With m = 360 and n = 72, pixel 1 covers 5 to 10.
  // With m = 48 the range would often be empty, so it is widened to one pixel and some source
  // pixels are used twice. The 64-bit product avoids overflow.
  const auto span_of = [&](std::uint32_t i) {
    const std::uint64_t from = std::uint64_t{i} * m / n;
    return std::pair<std::uint64_t, std::uint64_t>{from, std::max(from + 1, std::uint64_t{i + 1} * m / n)};
  };
  for (std::uint32_t y = 0; y < n; ++y) {
    const auto [y0, y1] = span_of(y);
    for (std::uint32_t x = 0; x < n; ++x) {
      const auto [x0, x1] = span_of(x);
      std::uint64_t sum[3] = {0, 0, 0};
      for (std::uint64_t sy = y0; sy < y1; ++sy)
        for (std::uint64_t sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 3; ++c) sum[c] += square[(sy * m + sx) * 3 + c];
      const std::uint64_t count = (y1 - y0) * (x1 - x0);
      for (int c = 0; c < 3; ++c) face[(std::size_t{y} * n + x) * 3 + c] = static_cast<std::uint8_t>(sum[c] / count);
    }
  }
  return face;
}

}  // namespace face

// The cache is keyed by the video alone, not by n, so one cache must serve a single key size.
// Failures are not stored, so the next call tries again.
std::optional<face::Pixels> cached_poster(FaceCache& cache, const PosterHook& poster, const UnkeyedHook& unkeyed,
                                          const std::string& video, std::uint32_t n) {
  if (const auto found = cache.find(video); found != cache.end()) return found->second;
  const auto bytes = poster ? poster(video) : std::nullopt;
  if (!bytes) return std::nullopt;
  // Without an `unkeyed` hook every poster is keyed. The hook is asked for the file name, so the
  // suffix is added to the id.
  const bool keyed = !unkeyed || !unkeyed(video + ".mp4");
  auto drawn = face::poster(*bytes, n, keyed);
  if (!drawn) return std::nullopt;
  // A full cache is emptied as a whole instead of dropping single entries, which bounds its size
  // without tracking use.
  if (cache.size() >= kMostCachedFaces) cache.clear();
  cache.emplace(video, *drawn);
  return drawn;
}

}  // namespace streamdeck
