#pragma once
// The camera pool's list of newest-frame slots, published by the camera pool
// thread and read by the compose loop by camera key.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player_engine/latest_camera.hpp"

namespace player_engine {

// A camera device id; nothing names the default camera.
using CameraKey = std::optional<std::string>;
using Entry = std::pair<CameraKey, std::shared_ptr<LatestCamera>>;

class Pool {
 public:
  // The slot of the first entry with this key, or the shared empty slot,
  // which never receives frames.
  std::shared_ptr<LatestCamera> get(const CameraKey& key) const;
  std::vector<Entry> slots() const;
  // Replaces the list (camera pool thread only) and then counts a generation.
  void publish(std::vector<Entry> entries);
  std::uint64_t generation() const { return generation_.load(); }

 private:
  const std::shared_ptr<LatestCamera> empty_ = std::make_shared<LatestCamera>();
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::atomic<std::uint64_t> generation_{0};
};

}  // namespace player_engine
