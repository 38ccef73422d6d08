#pragma once
// The clip on air as the compose loop sees it. Clip playback implements it;
// `NoClips` stands in until then.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "player/clock.hpp"
#include "player/cmd.hpp"
#include "player/state.hpp"
#include "vcam_core/frame.hpp"

namespace player {

// When the clip's next picture is due.
struct ClipDue {
  enum class Kind { At, Ended, Pending } kind = Kind::Pending;  // Pending: still being decoded
  clock::Instant at{};
};

// A clip picture to compose now; valid until the stage is called again.
struct ClipPicture {
  const vcam_core::DecodedFrame* frame = nullptr;
  std::uint8_t alpha = 255;
};

// Writes the player state; the loop tells the state listener of each change.
using StateWriter = std::function<void(PlayerState)>;

class ClipStage {
 public:
  virtual ~ClipStage() = default;

  virtual void play(Play cmd, clock::Instant now) = 0;
  virtual void sound(const Sound& cmd, clock::Instant now) = 0;
  virtual void stop(clock::Instant now) = 0;

  virtual bool on_air() const = 0;
  // A stopped clip's last picture is fading out.
  virtual bool outro() const = 0;
  // Nothing after a decode error: the stage has ended the clip and the tick ends.
  virtual std::optional<ClipDue> next_due(clock::Instant now) = 0;
  // The clip has shown a picture or its base time has passed.
  virtual bool started(clock::Instant now) const = 0;
  // Takes the pictures that are due; the one to show now, if any.
  virtual std::optional<ClipPicture> take_due(clock::Instant now) = 0;
  // The clip shows a picture (a repeat keeps it on the camera).
  virtual bool shows_frame() const = 0;
  // The fading picture; nothing once the fade is over (the outro is dropped).
  virtual std::optional<ClipPicture> outro_picture(clock::Instant now) = 0;
  // Drops the clip and the outro at once, without a fade.
  virtual void drop_now() = 0;
};

using ClipStageFactory = std::function<std::unique_ptr<ClipStage>(StateWriter)>;

// No clip ever goes on air: a Play is answered with a failed state.
class NoClips final : public ClipStage {
 public:
  explicit NoClips(StateWriter write) : write_(std::move(write)) {}
  void play(Play cmd, clock::Instant now) override;
  void sound(const Sound&, clock::Instant) override {}
  void stop(clock::Instant) override {}
  bool on_air() const override { return false; }
  bool outro() const override { return false; }
  std::optional<ClipDue> next_due(clock::Instant) override { return ClipDue{ClipDue::Kind::Ended, {}}; }
  bool started(clock::Instant) const override { return false; }
  std::optional<ClipPicture> take_due(clock::Instant) override { return std::nullopt; }
  bool shows_frame() const override { return false; }
  std::optional<ClipPicture> outro_picture(clock::Instant) override { return std::nullopt; }
  void drop_now() override {}

 private:
  StateWriter write_;
};

}  // namespace player
