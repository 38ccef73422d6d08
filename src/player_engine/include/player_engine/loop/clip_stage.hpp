#pragma once
// The clip on air as the compose loop sees it. `ClipPlayback` plays clips;
// `NoClips` stands in where a loop runs without them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/no_key.hpp"
#include "base/clock.hpp"
#include "player/compose/clip_shares.hpp"
#include "player_engine/cmd.hpp"
#include "player/setup/camera_ctl.hpp"
#include "player_engine/state.hpp"
#include "vcam_core/frame.hpp"

namespace player_engine {

// When the clip's next picture is due.
struct ClipDue {
  enum class Kind { At, Ended, Pending } kind = Kind::Pending;  // Pending: still being decoded
  base::Clock::Instant at{};
};

// A clip picture to compose now; valid until the stage is called again.
struct ClipPicture {
  const vcam_core::DecodedFrame* frame = nullptr;
  std::uint8_t alpha = 255;
};

using player::compose::ClipShares;

// Writes the player state; the loop tells the state listener of each change.
using StateWriter = std::function<void(PlayerState)>;

// What the loop lends a clip stage.
struct ClipStageParts {
  StateWriter write_state;
  std::shared_ptr<base::Clock> clock = base::system_clock();
  std::shared_ptr<player::setup::CameraCtl> ctl;
  // The main camera slot holds a frame (a stopped clip then fades out over it).
  std::function<bool()> camera_has_frame = [] { return false; };
  // A new clip goes on air: the composer keys it unless `needs_key` is false,
  // and finds out whether it is light on black only for a power clip.
  std::function<void(bool needs_key, bool power_clip)> new_clip = [](bool, bool) {};
  // The clip's path as it goes on air.
  std::function<void(const std::string& path)> on_air = [](const std::string&) {};
  // The clips that play without a key.
  std::shared_ptr<const api::NoKeys> no_keys = std::make_shared<api::NoKeys>();
};

class ClipStage {
 public:
  virtual ~ClipStage() = default;

  virtual void play(Play cmd, base::Clock::Instant now) = 0;
  virtual void sound(const Sound& cmd, base::Clock::Instant now) = 0;
  virtual void stop(base::Clock::Instant now) = 0;

  virtual bool on_air() const = 0;
  // A stopped clip's last picture is fading out.
  virtual bool outro() const = 0;
  // Nothing after a decode error: the stage has ended the clip and the tick
  // ends. Ended: the clip has ended and gone.
  virtual std::optional<ClipDue> next_due(base::Clock::Instant now) = 0;
  // The clip has shown a picture or its base time has passed.
  virtual bool started(base::Clock::Instant now) const = 0;
  // Takes the next frame due by `now`, or with `all` every frame due by then
  // (the ones passed over go back to the decoder) and gives the newest, which
  // is shown from now on; nothing when none is due.
  virtual std::optional<ClipPicture> take_due(base::Clock::Instant now, bool all) = 0;
  // The picture shown now, at the fade level of `now`.
  virtual std::optional<ClipPicture> shown_picture(base::Clock::Instant now) const = 0;
  // The clip shows a picture (a repeat keeps it on the camera).
  virtual bool shows_frame() const = 0;
  // The fading picture; nothing once the fade is over (the outro is dropped).
  virtual std::optional<ClipPicture> outro_picture(base::Clock::Instant now) = 0;
  // Once a tick, before composing.
  virtual ClipShares shares(base::Clock::Instant now) = 0;
  // Drops the clip and the outro at once, without a fade.
  virtual void drop_now() = 0;
};

using ClipStageFactory = std::function<std::unique_ptr<ClipStage>(ClipStageParts)>;

// No clip ever goes on air: a Play is answered with a failed state.
class NoClips final : public ClipStage {
 public:
  explicit NoClips(ClipStageParts parts) : write_(std::move(parts.write_state)) {}
  void play(Play cmd, base::Clock::Instant now) override;
  void sound(const Sound&, base::Clock::Instant) override {}
  void stop(base::Clock::Instant) override {}
  bool on_air() const override { return false; }
  bool outro() const override { return false; }
  std::optional<ClipDue> next_due(base::Clock::Instant) override { return ClipDue{ClipDue::Kind::Ended, {}}; }
  bool started(base::Clock::Instant) const override { return false; }
  std::optional<ClipPicture> take_due(base::Clock::Instant, bool) override { return std::nullopt; }
  std::optional<ClipPicture> shown_picture(base::Clock::Instant) const override { return std::nullopt; }
  bool shows_frame() const override { return false; }
  std::optional<ClipPicture> outro_picture(base::Clock::Instant) override { return std::nullopt; }
  ClipShares shares(base::Clock::Instant) override { return {}; }
  void drop_now() override {}

 private:
  StateWriter write_;
};

}  // namespace player_engine
