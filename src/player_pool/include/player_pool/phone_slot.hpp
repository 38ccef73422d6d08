#pragma once
// Lane 0 of the phone camera fed with raw frames: the local phone frame
// receiver and the phone frame command post them into the studio's slot (kept
// with its phones); a `PhoneCamera` source converts and turns them into BGRA.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "player_pool/camera_source.hpp"

namespace player_pool::phone {

enum class PhoneFormat : std::uint8_t { I420 = 0, Nv12 = 1, Rgba = 2, Bgra = 3 };

// Exactly "I420", "NV12", "RGBA" or "BGRA".
std::optional<PhoneFormat> parse_format(std::string_view tag);
// "0", "90", "180" or "270" (one leading "+" allowed).
std::optional<std::uint16_t> parse_rot(std::string_view text);
// Even sides from 2 to 1920 and exactly the bytes the format needs.
std::expected<void, std::string> check_frame(std::uint32_t width, std::uint32_t height, PhoneFormat format,
                                             std::size_t bytes);

class PhoneSlot {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  struct Latest {
    std::vector<std::uint8_t> data;
    std::optional<Instant> at;
    std::uint64_t seq = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t rotation = 0;
    PhoneFormat format = PhoneFormat::Bgra;
  };

  PhoneSlot() = default;

  // Keeps a copy of a checked frame; the slot keeps its previous frame otherwise.
  std::expected<void, std::string> put(std::uint32_t width, std::uint32_t height, PhoneFormat format,
                                       std::uint16_t rotation, std::span<const std::uint8_t> bytes);
  // A frame was posted less than `seconds` whole seconds ago.
  bool fresh(std::uint64_t seconds) const;

 private:
  friend class PhoneCamera;
  mutable std::mutex mutex_;
  Latest latest_;
  const Instant epoch_ = std::chrono::steady_clock::now();
};

// Reads the slot, which it holds a share of: each new post once, as upright BGRA.
class PhoneCamera final : public CameraSource {
 public:
  explicit PhoneCamera(std::shared_ptr<PhoneSlot> slot) : slot_(std::move(slot)) {}
  std::expected<std::optional<vcam_core::DecodedFrame>, CameraError> next_frame() override;
  void recycle(std::vector<std::uint8_t> buffer) override { spare_ = std::move(buffer); }

 private:
  std::vector<std::uint8_t> incoming_, spare_, scratch_;
  std::shared_ptr<PhoneSlot> slot_;
  std::uint64_t seen_ = 0;
};

}  // namespace player_pool::phone
