#include "frame_pool.hpp"

namespace zqlink::sender {
namespace {

// Every receiver may hold a frame in its channel and one it is writing, and
// the sender makes one more.
constexpr std::size_t kMostSpare = 2 * kMaxClients + 1;

}  // namespace

SharedFrame FramePool::make(const protocol::FrameHeader& header, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> buffer;
  {
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      buffer = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  buffer.assign(bytes.begin(), bytes.end());
  return SharedFrame(new FrameMsg{header, std::move(buffer)}, [pool = shared_from_this()](const FrameMsg* frame) {
    pool->give_back(std::move(const_cast<FrameMsg*>(frame)->bytes));
    delete frame;
  });
}

void FramePool::give_back(std::vector<std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  if (spare_.size() < kMostSpare) spare_.push_back(std::move(bytes));
}

}  // namespace zqlink::sender
