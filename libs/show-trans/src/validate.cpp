/*
 * Turns a folder of frames and its description into a pack, or into an error text that begins with
 * the clip's id once the description has been read. The description is checked first, which keeps
 * the later frame arithmetic in range. Each frame is then read at canvas size, measured, prepared,
 * scaled and encoded in turn. Accents skip the cover rules; for other clips the declared cover
 * must finally agree with the alphas measured on the source pixels.
 */
#include "show_trans/clip/validate.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/numeric.hpp"
#include "show_trans/clip/downscale.hpp"
#include "show_trans/clip/frame_code.hpp"
#include "show_trans/clip/frames.hpp"
#include "show_trans/clip/meta.hpp"

namespace show_trans::clip {
namespace {

// Never returns 0, so a scaled picture keeps at least one pixel: side 3 at scale 0.1 gives 0.3,
// which rounds to 0 and is raised to 1.
std::uint32_t scaled_side(std::uint32_t side, float scale) {
  // std::round rounds halves away from zero; NaN saturates to 0, then 1.
  return std::max<std::uint32_t>(1, base::saturate_cast<std::uint32_t>(std::round(static_cast<double>(side) * double{scale})));
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Where each frame starts, and the frame shown at a time (the nearest one).
std::uint64_t frame_start_ms(std::uint64_t frame) { return (frame * 1000 + 28) / kFps; }
// Adding 500 rounds to the nearest frame. At 60 frames per second, 108 ms give 6980 / 1000 = 6 and
// 109 ms give 7040 / 1000 = 7.
std::uint64_t frame_at_ms(std::uint64_t ms) { return (ms * kFps + 500) / 1000; }

// Of a frame without pixels: smallest 255, largest 0.
struct Alphas {
  std::uint8_t smallest = 255;
  std::uint8_t largest = 0;
};

Alphas alphas_of(std::span<const std::uint8_t> rgba) {
  Alphas a;
  // Alpha is the fourth byte of each pixel, hence the start at 3.
  for (std::size_t i = 3; i < rgba.size(); i += 4) {
    a.smallest = std::min(a.smallest, rgba[i]);
    a.largest = std::max(a.largest, rgba[i]);
  }
  return a;
}

void premultiply(std::span<std::uint8_t> rgba) {
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const unsigned alpha = rgba[i + 3];
    // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives (25600 + 127) / 255 =
    // 100. Alpha 0 turns any colour to 0, and alpha 255 leaves it unchanged.
    for (std::size_t c = 0; c < 3; ++c) rgba[i + c] = static_cast<std::uint8_t>((rgba[i + c] * alpha + 127) / 255);
  }
}

void make_opaque(std::span<std::uint8_t> rgba) {
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

// The reasons as names, each through `reason_from_name`, repeats dropped.
std::expected<std::vector<TransitionReason>, std::string> checked_reasons(const std::vector<std::string>& names) {
  if (names.empty()) return std::unexpected(std::string("no reasons"));
  std::vector<TransitionReason> reasons;
  for (const std::string& name : names) {
    const auto reason = reason_from_name(name);
    if (!reason) return std::unexpected(ReasonNames::unknown_reason(name));
    // Keeps the order in which the reasons first appear.
    if (std::find(reasons.begin(), reasons.end(), *reason) == reasons.end()) reasons.push_back(*reason);
  }
  return reasons;
}

// Checks of the description, in order; the failure's text without the id.
std::expected<Header, std::string> checked_header(const Meta& meta, std::uint32_t canvas_width,
                                                  std::uint32_t canvas_height) {
  if (meta.fps != kFps) return std::unexpected(fmt::format("fps {} is not {}", meta.fps, kFps));
  if (meta.width != canvas_width || meta.height != canvas_height)
    return std::unexpected(fmt::format("meta size {}x{} is not the canvas {}x{}", meta.width, meta.height,
                                       canvas_width, canvas_height));
  // The first and last frame must be clear, so a cover needs at least one frame between them. This
  // also keeps `frames - 2` below from wrapping.
  if (meta.frames < 3) return std::unexpected(fmt::format("{} frames, need at least 3", meta.frames));
  auto reasons = checked_reasons(meta.reasons);
  if (!reasons) return std::unexpected(std::move(reasons.error()));

  Header header;
  header.id = meta.id;
  header.reasons = std::move(*reasons);
  for (const std::string& mood : meta.mood) header.mood.push_back(ascii_lower(mood));
  header.style = ascii_lower(meta.style);
  header.frames = meta.frames;
  const std::uint64_t frames = meta.frames;
  // A length of 0 means none was given; it is then derived from the number of frames.
  const std::uint64_t length = meta.length_ms != 0 ? meta.length_ms : frame_start_ms(frames);
  // Any kind other than "accent", in whatever case, is held to the cover rules.
  header.accent = ascii_lower(meta.kind) == "accent";
  if (header.accent) {
    if (length > kAccentMaxMs)
      return std::unexpected(fmt::format("accent is {} ms, longer than {} ms", length, kAccentMaxMs));
    // Returns before the cover fields are set, so they keep their defaults for an accent.
    return header;
  }
  // Held in 64 bits so that adding kMinCoverFrames to a large declared frame number does not wrap.
  const std::uint64_t first = meta.cover_frame;
  const std::uint64_t last = meta.cover_end_frame;
  // With 90 frames numbered 0 to 89, the cover must lie within 1 to 88 and hold at least
  // kMinCoverFrames frames.
  if (first < 1 || first + kMinCoverFrames - 1 > last || last > frames - 2)
    return std::unexpected(fmt::format(
        "meta cover {}..={} of {} frames: need at least {} cover frames strictly between the first and last", first,
        last, frames, kMinCoverFrames));
  if (!meta.cover_ms)
    return std::unexpected(std::string("meta has no cover_ms (ms from clip start to the first fully covering frame)"));
  const std::uint64_t cover_ms = *meta.cover_ms;
  // The cover time must also fall on a frame before the last one. This keeps the cast below and
  // the lookup covered[c] in range.
  if (cover_ms >= length || frame_at_ms(cover_ms) > frames - 2)
    return std::unexpected(
        fmt::format("cover_ms {} is outside the clip (0..{} ms, {} frames)", cover_ms, length, frames));
  // Plan::for_clip hands this frame on as the last value of the plan for clips that are not
  // accents.
  header.cover = static_cast<std::uint32_t>(frame_at_ms(cover_ms));
  header.cover_end = meta.cover_end_frame;
  header.cover_ms = *meta.cover_ms;
  return header;
}

// The pixels' say on the declared cover: every declared frame covered, and
// the first covered frame at the cover time's frame or the one before.
std::expected<void, std::string> check_cover_pixels(const Header& header, const Meta& meta,
                                                    const std::vector<bool>& covered) {
  // The index stays in range because checked_header limits the end to frames - 2 and `covered`
  // holds one flag per frame.
  for (std::uint32_t k = meta.cover_frame; k <= meta.cover_end_frame; ++k)
    if (!covered[k])
      return std::unexpected(fmt::format("meta cover {}..={} is not fully covered (every alpha >= {}); pixels cover "
                                         "frames {}",
                                         meta.cover_frame, meta.cover_end_frame, kCoverAlpha, runs(covered)));
  const std::uint32_t c = header.cover;
  std::optional<std::uint32_t> first_covered;
  // Looks one frame past c only so that the error can name a cover that begins just too late.
  for (std::uint32_t k = 0; k <= c + 1 && k < covered.size(); ++k)
    if (covered[k]) {
      first_covered = k;
      break;
    }
  // For c = 30, a first covered frame of 29 or 30 passes. 28 is too early, and 31 fails because
  // frame 30 itself is not covered.
  if (covered[c] && first_covered && *first_covered + 1 >= c) return {};
  return std::unexpected(fmt::format(
      "cover_ms {} (frame {}) disagrees with the pixels: first fully covered frame {} ({} ms); pixels cover frames {}",
      header.cover_ms, c, first_covered ? fmt::to_string(*first_covered) : "none",
      first_covered ? fmt::to_string(frame_start_ms(*first_covered)) : "-", runs(covered)));
}

}  // namespace

Size target_size(std::uint32_t canvas_width, std::uint32_t canvas_height, float scale) {
  return {scaled_side(canvas_width, scale), scaled_side(canvas_height, scale)};
}

// Lists the set flags as inclusive ranges for error texts: the flags 0 1 1 0 1 give "1..=2,
// 4..=4", and no set flag gives "none".
std::string runs(const std::vector<bool>& flags) {
  std::string out;
  for (std::size_t k = 0; k < flags.size();) {
    if (!flags[k]) {
      ++k;
      continue;
    }
    std::size_t last = k;
    while (last + 1 < flags.size() && flags[last + 1]) ++last;
    if (!out.empty()) out += ", ";
    out += fmt::format("{}..={}", k, last);
    k = last + 1;
  }
  return out.empty() ? "none" : out;
}

std::expected<Pack, std::string> validate_and_pack_scaled(const std::filesystem::path& folder,
                                                          std::uint32_t canvas_width, std::uint32_t canvas_height,
                                                          float scale) {
  // The description and the frames are checked against the full canvas; only the stored pixels
  // have the target size.
  const Size target = target_size(canvas_width, canvas_height, scale);
  auto meta = read_meta(folder);
  if (!meta) return std::unexpected(std::move(meta.error()));
  // Reads the id through `meta`, so it can be used only after read_meta has succeeded.
  const auto failed = [&](std::string_view what) { return std::unexpected(fmt::format("{}: {}", meta->id, what)); };
  auto header = checked_header(*meta, canvas_width, canvas_height);
  if (!header) return failed(header.error());
  header->width = target.width;
  header->height = target.height;
  header->scale = scale;

  Pack pack;
  std::vector<bool> covered;
  for (std::uint32_t k = 0; k < meta->frames; ++k) {
    auto pixels = read_frame(folder, k, canvas_width, canvas_height);
    if (!pixels) return failed(pixels.error());
    const Alphas alphas = alphas_of(*pixels);
    // Measured before the steps below change the pixels; after make_opaque every declared cover
    // frame would look covered.
    covered.push_back(alphas.smallest >= kCoverAlpha);  // a frame without pixels counts as covered
    // Applies to accents too, so that a clip begins and ends with next to nothing on screen.
    if ((k == 0 || k == meta->frames - 1) && alphas.largest > kClearAlpha)
      return failed(fmt::format("{} frame {} is not clear (max alpha {} > {})", k == 0 ? "first" : "last", k,
                                alphas.largest, kClearAlpha));
    // Cover frames are made opaque without touching their colours, so an alpha slightly below 255
    // neither darkens them nor lets the cut show through. All others are premultiplied.
    if (header->accent || k < meta->cover_frame || k > meta->cover_end_frame) premultiply(*pixels);
    else make_opaque(*pixels);
    // Scaling follows premultiplying, so the colours of fully transparent pixels are already 0 and
    // cannot bleed into their neighbours.
    if (target != Size{canvas_width, canvas_height})
      *pixels = downscale(*pixels, canvas_width, canvas_height, target.width, target.height);
    const std::vector<std::uint8_t> code = rle_encode(*pixels, target.width, target.height);
    // The offset is the data size before this frame is appended, so the entry must be added first:
    // codes of 100 and 40 bytes give {0, 100} and {100, 40}.
    pack.index.push_back({pack.data.size(), code.size()});
    pack.data.insert(pack.data.end(), code.begin(), code.end());
  }
  // Waits until every frame has been measured, since the check needs the complete list of flags.
  if (!header->accent)
    if (auto agreed = check_cover_pixels(*header, *meta, covered); !agreed) return failed(agreed.error());
  pack.header = std::move(*header);
  return pack;
}

}  // namespace show_trans::clip
