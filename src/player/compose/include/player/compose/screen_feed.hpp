#pragma once
// A display capture shown behind a keyed camera. The capture itself belongs
// to the scene inputs; the Composer only starts, keeps and stops feeds.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace player::compose {

// The feed's newest frame, written by its capture (on its own thread, or
// when `frames` is asked).
struct ScreenFrames {
  std::mutex mutex;
  std::uint64_t seq = 0;           // 0 until the first frame
  std::vector<std::uint8_t> bgra;  // 1080 x 1920
};

// Dropping a feed stops its capture.
class ScreenFeed {
 public:
  virtual ~ScreenFeed() = default;
  virtual ScreenFrames& frames() = 0;
};

using StartScreenFeed = std::function<std::unique_ptr<ScreenFeed>(std::uint8_t display)>;

// Feeds over the X displays the scene inputs capture: `display` numbers an
// active monitor in their list, from 0. Each new picture is fitted to cover
// the 1080 x 1920 frame. A display that is not there or cannot be captured
// gives a feed that never delivers a frame, and says why in the log.
StartScreenFeed display_feeds();

}  // namespace player::compose
