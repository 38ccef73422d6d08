#pragma once
// A clip decoder that plays a script of time stamps: 2 x 2 BGRA frames whose
// bytes hold the frame's index, then the end, or an error where asked.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vcam_core/decoder.hpp"

namespace player_engine::testing {

struct DecoderLog {
  std::atomic<int> decoded{0};
  std::atomic<int> recycled{0};
  std::atomic<int> seeks{0};
  std::atomic<bool> dropped{false};
};

struct Script {
  std::vector<std::uint64_t> pts;        // 100 ns units
  std::uint64_t duration = 0;            // 100 ns units; 0: unknown
  std::optional<std::size_t> error_at{}; // this call of next_frame fails with "boom"
  std::optional<std::size_t> seek_fails_after{};  // seeks fail once this many have been made
  std::optional<std::array<std::uint8_t, 4>> bgra{};  // every pixel this colour instead of the index
};

inline Script every(std::uint64_t step_100ns, std::size_t count, std::uint64_t first = 0) {
  Script s;
  for (std::size_t i = 0; i < count; ++i) s.pts.push_back(first + i * step_100ns);
  return s;
}

class FakeDecoder final : public vcam_core::VideoDecoder {
 public:
  FakeDecoder(Script script, std::shared_ptr<DecoderLog> log = std::make_shared<DecoderLog>())
      : script_(std::move(script)), log_(std::move(log)) {}
  ~FakeDecoder() override { log_->dropped.store(true); }

  std::pair<std::uint32_t, std::uint32_t> size() const override { return {2, 2}; }
  std::expected<std::optional<vcam_core::DecodedFrame>, std::string> next_frame() override {
    const std::size_t call = calls_++;
    if (script_.error_at == call) return std::unexpected(std::string("boom"));
    if (next_ >= script_.pts.size()) return std::nullopt;
    vcam_core::DecodedFrame f;
    f.width = 2;
    f.height = 2;
    f.data.assign(16, static_cast<std::uint8_t>(next_));
    if (script_.bgra)
      for (std::size_t i = 0; i < f.data.size(); ++i) f.data[i] = (*script_.bgra)[i % 4];
    f.pts = script_.pts[next_++];
    ++log_->decoded;
    return f;
  }
  std::expected<void, std::string> seek(std::uint64_t) override {
    const int made = log_->seeks++;
    if (script_.seek_fails_after && static_cast<std::size_t>(made) >= *script_.seek_fails_after)
      return std::unexpected(std::string("seek failed: gone"));
    next_ = 0;
    return {};
  }
  std::uint64_t duration_100ns() const override { return script_.duration; }
  void recycle(vcam_core::DecodedFrame) override { ++log_->recycled; }

 private:
  Script script_;
  std::shared_ptr<DecoderLog> log_;
  std::size_t next_ = 0;
  std::size_t calls_ = 0;
};

}  // namespace player_engine::testing
