#pragma once
// Scene transitions: the last picture of the old source blended into the new
// one over a short time, on the finished frame buffers of either compose path.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "player/transition/kind.hpp"
#include "player/transition/row_workers.hpp"

namespace player::transition {

inline constexpr std::uint32_t kMaxMs = 3000;

struct Transition {
  Kind kind = Kind::Fade;
  std::uint32_t ms = 400;
  bool operator==(const Transition&) const = default;
};

// A one-off transition for the next switch to one source: queued on the
// main thread (the stage rules), taken by the compose thread at the switch.
// The player holds one for its run.
class NextTransition {
 public:
  // Queues a one-off transition for the next switch to `source_key`,
  // replacing any queued one; the duration is capped at 3,000 ms.
  void set(std::string source_key, std::uint32_t ms, Kind kind);
  // Empties the queue. Gives the queued transition only when `source_key`
  // names the source it was queued for.
  std::optional<Transition> take(std::optional<std::string_view> source_key);

 private:
  struct Queued {
    std::string key;
    Transition transition;
  };
  std::mutex mutex_;
  std::optional<Queued> next_;  // guarded by mutex_
};

// Blends one plane of the current frame (`dst`) towards the old picture for the
// eased progress `e` (0..1). Chroma planes of NV12 are planes of half width and
// height with two bytes a pixel. A large plane's rows are shared with
// `workers`; without workers all rows are blended on the calling thread.
void blend_plane(std::span<std::uint8_t> dst, std::span<const std::uint8_t> old, float e, std::uint32_t width,
                 std::uint32_t height, std::uint32_t bytes_per_pixel, Kind kind, RowWorkers* workers = nullptr);

// A transition in progress, owned by the Composer.
class Running {
 public:
  Running(std::uint32_t ms, Kind kind, std::span<const std::uint8_t> from_nv12,
          std::span<const std::uint8_t> from_bgra, base::Clock::Instant started);

  // Blends the current frame in place towards the old picture, sharing large
  // planes with `workers`; an empty span is a buffer not given. True while
  // running, false once ended.
  bool apply(std::span<std::uint8_t> nv12, std::span<std::uint8_t> bgra, std::uint32_t width,
             std::uint32_t height, base::Clock::Instant now, RowWorkers* workers = nullptr) const;

  Kind kind() const { return kind_; }
  std::uint32_t ms() const { return ms_; }

 private:
  std::vector<std::uint8_t> from_nv12_;
  std::vector<std::uint8_t> from_bgra_;
  base::Clock::Instant started_;
  std::uint32_t ms_;
  Kind kind_;
};

// The show output's answer whether a stinger covers a scene change of the
// given length: a fade of its own length, or none.
using SceneStinger = std::function<std::optional<Transition>(std::uint32_t ms)>;

// Starts the transition of a switch of the live source to `source_key`: the
// one queued for it in `next` (which is emptied), else `saved`; a stinger may turn it into its own fade.
// None (a cut) for a zero duration, the cut kind, or no previous frame.
std::optional<Running> start_switch(NextTransition& next, std::optional<std::string_view> source_key,
                                    const Transition& saved,
                                    const SceneStinger& stinger, std::span<const std::uint8_t> last_nv12,
                                    std::span<const std::uint8_t> last_bgra, base::Clock::Instant now);

}  // namespace player::transition
