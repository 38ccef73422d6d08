#include "phonecam_rtc/h264_depacketizer.hpp"

#include <array>

namespace phonecam_rtc::reorder {
namespace {

constexpr std::array<std::uint8_t, 4> kStartCode{0, 0, 0, 1};
constexpr std::uint8_t kStapA = 24;
constexpr std::uint8_t kFuA = 28;

void append_nal(std::span<const std::uint8_t> nal, std::vector<std::uint8_t>& out) {
  out.insert(out.end(), kStartCode.begin(), kStartCode.end());
  out.insert(out.end(), nal.begin(), nal.end());
}

std::expected<void, DepacketizeError> unpack_stap_a(std::span<const std::uint8_t> rest, std::vector<std::uint8_t>& out) {
  while (!rest.empty()) {
    if (rest.size() < 2) return std::unexpected(DepacketizeError{});
    const std::size_t size = std::size_t{rest[0]} << 8 | rest[1];
    rest = rest.subspan(2);
    if (size == 0 || size > rest.size()) return std::unexpected(DepacketizeError{});
    append_nal(rest.first(size), out);
    rest = rest.subspan(size);
  }
  return {};
}

}  // namespace

std::expected<void, DepacketizeError> H264Depacketizer::push(std::span<const std::uint8_t> payload,
                                                             std::vector<std::uint8_t>& out) {
  if (payload.size() <= 2) return std::unexpected(DepacketizeError{});
  const std::uint8_t type = payload[0] & 0x1F;
  if (type >= 1 && type <= 23) {
    append_nal(payload, out);
    return {};
  }
  if (type == kStapA) return unpack_stap_a(payload.subspan(1), out);
  if (type != kFuA) return std::unexpected(DepacketizeError{});

  const std::uint8_t header = payload[1];
  const bool start = (header & 0x80) != 0, end = (header & 0x40) != 0;
  if (start) {
    fragment_.assign(1, static_cast<std::uint8_t>((payload[0] & 0xE0) | (header & 0x1F)));
    in_fragment_ = true;
  } else if (!in_fragment_) {
    return std::unexpected(DepacketizeError{});
  }
  fragment_.insert(fragment_.end(), payload.begin() + 2, payload.end());
  if (end) {
    append_nal(fragment_, out);
    fragment_.clear();
    in_fragment_ = false;
  }
  return {};
}

bool contains_nal(std::span<const std::uint8_t> annex_b, std::uint8_t type) {
  for (std::size_t i = 0; i + 4 < annex_b.size(); ++i)
    if (annex_b[i] == 0 && annex_b[i + 1] == 0 && annex_b[i + 2] == 0 && annex_b[i + 3] == 1 &&
        (annex_b[i + 4] & 0x1F) == type)
      return true;
  return false;
}

}  // namespace phonecam_rtc::reorder
