#pragma once
// Where the show's stinger player puts its frames on each output frame: the
// GPU compositor's stinger slots, or on the processor path byte buffers that
// are blended over the BGRA frame afterwards.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "show_trans/player/sink.hpp"

namespace player::compose {

class GpuCompositor;

// Runs one step of the show's stinger player with `sink`, under the lock the
// show cues it under; false when there is no player (nothing ran).
using StingerStep = std::function<bool(show_trans::player::Sink& sink)>;

// The processor path's sink: fourteen byte slots, each holding whatever
// frame was written last, and the slot shown.
class CpuStinger final : public show_trans::player::Sink {
 public:
  enum class State : std::uint8_t { NotSetUp, Hidden, Showing };

  // Hidden with no slot buffers, unless set up already.
  void set_up();
  // Frees every slot buffer; nothing is shown until the next `set_up`.
  void release();

  void show(bool visible, std::size_t slot) override;
  bool write(std::size_t slot, std::span<const std::uint8_t> rgba) override;

  State state() const { return state_; }
  // The shown frame; empty when none is shown.
  std::span<const std::uint8_t> shown() const;

 private:
  State state_ = State::NotSetUp;
  std::size_t shown_ = 0;
  std::vector<std::vector<std::uint8_t>> slots_;  // grows as slots are written
};

// The compositor's stinger slots as the player's sink.
class GpuStinger final : public show_trans::player::Sink {
 public:
  explicit GpuStinger(GpuCompositor& gpu) : gpu_(gpu) {}
  void show(bool visible, std::size_t slot) override;
  bool write(std::size_t slot, std::span<const std::uint8_t> rgba) override;

 private:
  GpuCompositor& gpu_;
};

}  // namespace player::compose
