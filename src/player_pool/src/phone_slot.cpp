/*
 * Checks raw phone frames, keeps the newest one and turns it into upright BGRA. `put` runs on the
 * posting side and stores the bytes as they came; `PhoneCamera::next_frame` takes them out later
 * and converts and rotates them outside the slot's lock, so posts do not wait for that work. The
 * two sides share `latest_` under `mutex_`, and `seq` tells the reader whether there is something
 * new. A frame that is not read before the next post is replaced by it.
 */
#include "player_pool/phone_slot.hpp"

#include <charconv>
#include <cstring>

#include <fmt/core.h>

#include "player/frame/yuv.hpp"

namespace player_pool::phone {
namespace {

constexpr std::uint32_t kLargestSide = 1920;

std::string_view message_name(PhoneFormat format) {
  switch (format) {
    case PhoneFormat::I420: return "I420";
    case PhoneFormat::Nv12: return "Nv12";
    case PhoneFormat::Rgba: return "Rgba";
    case PhoneFormat::Bgra: return "Bgra";
  }
  return "";
}

std::size_t frame_bytes(std::uint32_t width, std::uint32_t height, PhoneFormat format) {
  // For 640x480 the area is 307200: I420 and NV12 add half of it for chroma and need 460800 bytes,
  // the four-byte formats need 1228800. The side checks must come first, as they keep the 32-bit
  // product from overflowing.
  const std::uint32_t area = width * height;  // both sides at most 1920: fits
  return format == PhoneFormat::I420 || format == PhoneFormat::Nv12 ? std::size_t{area} + area / 2
                                                                    : std::size_t{area} * 4;
}

// Converts (r 0) or copies the posted bytes into packed BGRA.
std::expected<void, std::string> to_bgra(const std::vector<std::uint8_t>& in, std::uint32_t w, std::uint32_t h,
                                         PhoneFormat format, std::vector<std::uint8_t>& out) {
  switch (format) {
    case PhoneFormat::I420: return player::frame::i420_to_bgra(in, w, h, out);
    case PhoneFormat::Nv12: return player::frame::nv12_to_bgra(in, w, h, out);
    case PhoneFormat::Rgba:
      out.assign(in.begin(), in.end());
      for (std::size_t i = 0; i + 3 < out.size(); i += 4) std::swap(out[i], out[i + 2]);
      return {};
    case PhoneFormat::Bgra: out.assign(in.begin(), in.end()); return {};
  }
  return {};
}

// Turns the w x h picture in `in` clockwise by `r` degrees into `out`.
void rotate(const std::vector<std::uint8_t>& in, std::uint32_t w, std::uint32_t h, std::uint16_t r,
            std::vector<std::uint8_t>& out) {
  out.assign(in.size(), 0);
  const std::size_t rows = std::min<std::size_t>(h, in.size() / (std::size_t{w} * 4));
  for (std::size_t y = 0; y < rows; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      // Counts pixels in the output, whose rows are h wide for 90 and 270. In a 4x2 picture the
      // top left pixel goes to 0 * 2 + 1 = 1 for 90 (top right), to 1 * 4 + 3 = 7 for 180 (the
      // last one) and to 3 * 2 + 0 = 6 for 270 (bottom left).
      std::size_t to = 0;
      if (r == 90) to = x * h + (h - 1 - y);
      else if (r == 180) to = (h - 1 - y) * w + (w - 1 - x);
      else to = (w - 1 - x) * h + y;
      std::memcpy(out.data() + to * 4, in.data() + (y * w + x) * 4, 4);
    }
}

template <typename T>
std::optional<T> parse_unsigned(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  T value{};
  // Accepts no sign for unsigned types, so "++90" and "-90" fail, and reports overflow instead of
  // wrapping: "65626" does not become 90. The end check below refuses trailing text such as "90x".
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<PhoneFormat> parse_format(std::string_view tag) {
  if (tag == "I420") return PhoneFormat::I420;
  if (tag == "NV12") return PhoneFormat::Nv12;
  if (tag == "RGBA") return PhoneFormat::Rgba;
  if (tag == "BGRA") return PhoneFormat::Bgra;
  return std::nullopt;
}

std::optional<std::uint16_t> parse_rot(std::string_view text) {
  const auto value = parse_unsigned<std::uint16_t>(text);
  if (value && (*value == 0 || *value == 90 || *value == 180 || *value == 270)) return value;
  return std::nullopt;
}

std::expected<void, std::string> check_frame(std::uint32_t width, std::uint32_t height, PhoneFormat format,
                                             std::size_t bytes) {
  if (width == 0 || height == 0 || width % 2 != 0 || height % 2 != 0)
    return std::unexpected(fmt::format("frame size must be even and non-zero, got {}x{}", width, height));
  if (width > kLargestSide || height > kLargestSide)
    return std::unexpected(fmt::format("frame larger than {} px, got {}x{}", kLargestSide, width, height));
  const std::size_t needed = frame_bytes(width, height, format);
  if (bytes != needed)
    return std::unexpected(
        fmt::format("frame is {} bytes, {}x{} {} needs {}", bytes, width, height, message_name(format), needed));
  return {};
}

std::expected<void, std::string> PhoneSlot::put(std::uint32_t width, std::uint32_t height, PhoneFormat format,
                                                std::uint16_t rotation, std::span<const std::uint8_t> bytes) {
  if (auto ok = check_frame(width, height, format, bytes.size()); !ok) return ok;
  if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270)
    return std::unexpected(fmt::format("rotation must be 0, 90, 180 or 270, got {}", rotation));
  std::lock_guard lock(mutex_);
  latest_.data.assign(bytes.begin(), bytes.end());
  latest_.width = width, latest_.height = height, latest_.format = format, latest_.rotation = rotation;
  // The first post gets 1, which differs from a new reader's `seen_` of 0.
  ++latest_.seq;
  latest_.at = std::chrono::steady_clock::now();
  return {};
}

bool PhoneSlot::fresh(std::uint64_t seconds) const {
  std::lock_guard lock(mutex_);
  if (!latest_.at) return false;
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - *latest_.at);
  // The age is cut down to whole seconds: for `fresh(3)` an age of 2.9 s counts as 2 and passes,
  // 3.0 s does not.
  return static_cast<std::uint64_t>(age.count()) < seconds;
}

std::expected<std::optional<vcam_core::DecodedFrame>, CameraError> PhoneCamera::next_frame() {
  std::uint32_t w = 0, h = 0;
  std::uint16_t r = 0;
  PhoneFormat format{};
  std::optional<PhoneSlot::Instant> at;
  {
    std::lock_guard lock(slot_->mutex_);
    auto& latest = slot_->latest_;
    if (latest.seq == seen_) return std::nullopt;
    // Marked as seen before the conversion, so a frame that fails to convert is reported once and
    // not tried again.
    seen_ = latest.seq;
    std::swap(incoming_, latest.data);  // the slot refills the older buffer on its next post
    w = latest.width, h = latest.height, r = latest.rotation, format = latest.format, at = latest.at;
  }
  vcam_core::DecodedFrame frame;
  // Reuses the buffer handed back through `recycle`; without one it starts empty and the
  // conversion allocates it.
  frame.data = std::move(spare_);
  spare_.clear();
  if (r == 0) {
    if (auto ok = to_bgra(incoming_, w, h, format, frame.data); !ok)
      return std::unexpected(CameraError{std::nullopt, ok.error()});
  } else {
    // Rotation needs a second buffer, because it moves pixels and cannot write over its own input.
    if (auto ok = to_bgra(incoming_, w, h, format, scratch_); !ok)
      return std::unexpected(CameraError{std::nullopt, ok.error()});
    rotate(scratch_, w, h, r, frame.data);
    // A quarter turn swaps the sides: 1280x720 leaves as 720x1280.
    if (r != 180) std::swap(w, h);
  }
  // In units of 100 ns since the slot was made: a post after 2 s gets 20000000.
  frame.pts = at ? static_cast<std::uint64_t>(
                       std::max<std::int64_t>(
                           0, std::chrono::duration_cast<std::chrono::nanoseconds>(*at - slot_->epoch_).count()) / 100)
                 : 0;
  frame.width = w, frame.height = h;
  return std::optional(std::move(frame));
}

}  // namespace player_pool::phone
