#pragma once
// Pixel buffers of frames every receiver has finished with, kept for the next
// frames: a newly allocated frame-sized buffer costs its page faults again on
// every frame, which is many times the copy itself.
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "zqlink/sender.hpp"

namespace zqlink::sender {

class FramePool : public std::enable_shared_from_this<FramePool> {
 public:
  // A shared frame holding a copy of `bytes`, in a buffer given back to the
  // pool once the last receiver lets go of the frame.
  SharedFrame make(const protocol::FrameHeader& header, std::span<const std::uint8_t> bytes);

 private:
  void give_back(std::vector<std::uint8_t> bytes);

  std::mutex mutex_;
  std::vector<std::vector<std::uint8_t>> spare_;
};

}  // namespace zqlink::sender
