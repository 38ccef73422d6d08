/*
 * Gives the stinger player one sink interface with two ends: pixel slots kept in memory, or calls
 * passed straight to the compositor. The memory sink ignores show and write until set_up has run.
 */
#include "player/compose/stinger.hpp"

#include "player/compose/gpu.hpp"

namespace player::compose {

using show_trans::player::kSinkSlots;

void CpuStinger::set_up() {
  // Called before each processor step, so a repeat must keep the written slots and what is
  // showing.
  if (state_ != State::NotSetUp) return;
  state_ = State::Hidden;
  slots_.clear();
}

void CpuStinger::release() {
  slots_ = {};
  state_ = State::NotSetUp;
}

void CpuStinger::show(bool visible, std::size_t slot) {
  if (state_ == State::NotSetUp) return;
  state_ = visible && slot < kSinkSlots ? State::Showing : State::Hidden;
  shown_ = slot;
}

bool CpuStinger::write(std::size_t slot, std::span<const std::uint8_t> rgba) {
  if (state_ == State::NotSetUp || slot >= kSinkSlots) return false;
  // Grows on demand: a first write to slot 2 makes three slots, with 0 and 1 empty.
  if (slots_.size() <= slot) slots_.resize(slot + 1);
  slots_[slot].assign(rgba.begin(), rgba.end());
  return true;
}

std::span<const std::uint8_t> CpuStinger::shown() const {
  if (state_ != State::Showing || shown_ >= slots_.size()) return {};
  return slots_[shown_];
}

void GpuStinger::show(bool visible, std::size_t slot) { gpu_.stinger_show(visible, slot); }

bool GpuStinger::write(std::size_t slot, std::span<const std::uint8_t> rgba) {
  return gpu_.stinger_write(slot, rgba);
}

}  // namespace player::compose
