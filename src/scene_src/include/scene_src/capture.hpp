#pragma once
// Live screen and window capture as scene inputs: a first picture is grabbed
// before the input is returned, then a "scene-capture" thread grabs on a fixed
// 33 ms schedule and hands each picture over through a newest-picture
// mailbox. A window that fails to grab once is gone for good; a display that
// fails keeps being tried. Dropping an input stops its thread within one wait
// and one grab.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "scene_src/input.hpp"
#include "scene_src/mailbox_input.hpp"

namespace scene_src::capture {

inline constexpr const char* kWindowGone = "That window is gone.";
inline constexpr const char* kScreenNotConnected = "That screen is not connected.";
// kCaptureCannotStart (open.hpp) when no X display, shared memory or window redirection is there.

// A window or display id: decimal, at most 4294967295, with at most one
// leading "+"; anything else is nothing.
std::optional<std::uint32_t> parse_id(std::string_view text);

// Grabs one picture into the `Pic` (its pixels, w, h and stride); false when it failed.
using Grab = std::function<bool(Pic&)>;

struct Options {
  // The grab schedule; tests hold it.
  std::shared_ptr<base::Clock> clock = base::system_clock();
};

class CaptureInput final : public MailboxInput {
 public:
  // Grabs the first picture (failing with `first_failure` when that fails),
  // then starts the thread; fails with the system's reason when it cannot.
  // `window`: a failed grab ends the capture.
  static std::expected<std::unique_ptr<CaptureInput>, std::string> start(Grab grab, bool window,
                                                                         std::string first_failure,
                                                                         const Options& options = {});

  // The size of the picture taken last, before that of the first grab.
  std::pair<std::uint32_t, std::uint32_t> size() const override;

 private:
  CaptureInput(std::shared_ptr<FeedShared> shared, std::thread thread, std::uint32_t width, std::uint32_t height)
      : MailboxInput(std::move(shared), std::move(thread)), width_(width), height_(height) {}

  std::uint32_t width_;
  std::uint32_t height_;
};

// The X window with that id: kWindowGone for an invalid, unknown or vanished id.
std::expected<std::unique_ptr<SceneInput>, std::string> open_window(const std::string& id, const Options& options = {});
// The active monitor whose first output has that id: kScreenNotConnected otherwise.
std::expected<std::unique_ptr<SceneInput>, std::string> open_display(const std::string& id,
                                                                     const Options& options = {});

}  // namespace scene_src::capture
