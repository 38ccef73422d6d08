#pragma once
// Clip playback on the compose loop: at most one clip on air over the camera.
// Each decoded frame is due at its time stamp after the clip's base; the first
// one 1.5 s after the Play is taken. The clip fades in over 300 ms, a stopped
// or ended clip fades out over the camera for 300 ms, the picture follows the
// sound the front end reports, and a gift power's clip brings its cut-out,
// room-effect pack and power-focus level. Only the compose thread uses it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "player_engine/clips/ahead.hpp"
#include "player_engine/loop/clip_stage.hpp"

namespace player_engine {

inline constexpr base::Clock::Duration kFadeTime = std::chrono::milliseconds(300);
// The time the front end is given to start the clip's sound before the first
// picture is due; a sound reported earlier moves the picture up to follow it.
inline constexpr base::Clock::Duration kClipStartLead = std::chrono::milliseconds(1500);

class ClipPlayback final : public ClipStage {
 public:
  explicit ClipPlayback(ClipStageParts parts);

  void play(Play cmd, base::Clock::Instant now) override;
  void sound(const Sound& cmd, base::Clock::Instant now) override;
  void stop(base::Clock::Instant now) override;
  bool on_air() const override { return clip_.has_value(); }
  bool outro() const override { return outro_.has_value(); }
  std::optional<ClipDue> next_due(base::Clock::Instant now) override;
  bool started(base::Clock::Instant now) const override;
  std::optional<ClipPicture> take_due(base::Clock::Instant now, bool all) override;
  std::optional<ClipPicture> shown_picture(base::Clock::Instant now) const override;
  bool shows_frame() const override { return clip_ && clip_->shown; }
  std::optional<ClipPicture> outro_picture(base::Clock::Instant now) override;
  ClipShares shares(base::Clock::Instant now) override;
  void drop_now() override;

  // The power-focus level, 0 to 1 (for tests and diagnostics).
  double power_focus_level() const { return level_; }

 private:
  struct Pending {
    vcam_core::DecodedFrame frame;
    base::Clock::Instant due;
  };
  struct Clip {
    std::optional<std::uint64_t> first_pts;
    bool ends = false;
    std::uint64_t duration = 0;
    ahead::Ahead ahead;
    std::optional<vcam_core::DecodedFrame> shown;
    base::Clock::Instant shown_due{};  // when `shown` was due: behind the clock while decoding lags
    std::optional<Pending> pending;
    base::Clock::Instant start{};
    base::Clock::Instant base{};
    base::Clock::Duration step{};
    std::uint64_t last_pts = 0;
    std::uint64_t play = 0;
    std::shared_ptr<const player::roomfx::Pack> pack;
    bool looping = false;
    bool power = false;
    bool cut_out = false;  // the person is cut out over the clip
    bool ended = false;  // the end was received while catching up; the clip ends at the next look
  };
  struct Outro {
    vcam_core::DecodedFrame frame;
    base::Clock::Instant began;
  };
  // What one look at the decode-ahead results gives.
  struct Look {
    enum class Kind { Due, Ended, Pending, Error } kind;
    std::string error{};
  };

  Look look(Clip& clip);
  Look receive(Clip& clip);
  // The natural end: the clip's outro, or none, replaces the running one.
  void end_clip(base::Clock::Instant now);
  std::optional<Outro> make_outro(Clip& clip, base::Clock::Instant now);
  void let_go(Clip& clip);
  std::uint8_t fade_in(const Clip& clip, base::Clock::Instant now) const;
  ClipPicture picture(const Clip& clip, base::Clock::Instant now) const;

  ClipStageParts parts_;
  // Decode threads, joined as they finish; declared before the clips, whose
  // handles close first and so let the last threads end.
  base::ThreadKeeper threads_;
  std::optional<Clip> clip_;
  std::optional<Outro> outro_;
  std::uint64_t plays_ = 0;
  double level_ = 0;  // power focus
  std::optional<std::uint64_t> fading_out_;
  std::optional<base::Clock::Instant> last_tick_;
};

}  // namespace player_engine
