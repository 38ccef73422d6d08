/*
 * Turns an X11 window or display into a scene input that a background thread refreshes about 30
 * times a second. The id text becomes a number, a grabber is opened for it and wrapped in a Grab,
 * and CaptureInput::start takes one picture before it spawns the loop's thread. From then on loop
 * and input share one FeedShared: pictures travel through its mailbox, stop ends the loop, and
 * gone reports a lost window.
 */
#include "scene_src/capture.hpp"

#include <charconv>

#include "base/thread.hpp"
#include "scene_src/open.hpp"
#include "x11capture/grab.hpp"

namespace scene_src::capture {
namespace {

using namespace std::chrono_literals;
constexpr auto kPeriod = 33ms;

// Grabs until told to stop; the deadline moves by whole periods, so late grabs
// do not make the rate drift.
void run(const Grab& grab, FeedShared& shared, bool window, const std::shared_ptr<base::Clock>& clock) {
  Pic pic;
  auto deadline = clock->now() + kPeriod;
  while (!shared.stop.stop_requested()) {
    if (clock->now() < deadline) {
      (void)clock->sleep_until(deadline, shared.stop.get_token());
      continue;
    }
    // Moves on by one period, not to now + kPeriod: a loop that wakes at 100 ms with the deadline
    // at 33 grabs for 33, 66 and 99 at once, then waits for 132.
    deadline += kPeriod;
    if (grab(pic)) {
      shared.mailbox.publish(pic);
    } else if (window) {
      // A window that cannot be grabbed ends the feed for good; a display's failed grab is dropped
      // and tried again next period.
      shared.gone = true;
      return;
    }
  }
}

using Opened = std::expected<std::unique_ptr<SceneInput>, std::string>;

Opened start_grabber(std::expected<std::unique_ptr<x11capture::Grabber>, x11capture::OpenError> grabber, bool window,
                     const char* not_found, const char* first_failure, const Options& options) {
  if (!grabber)
    return std::unexpected(
        std::string(grabber.error() == x11capture::OpenError::kNotFound ? not_found : kCaptureCannotStart));
  // Shared ownership keeps the lambda below copyable, which a captured unique_ptr would not.
  std::shared_ptr<x11capture::Grabber> shared_grabber = std::move(*grabber);
  Grab grab = [shared_grabber](Pic& pic) {
    std::uint32_t width = 0, height = 0;
    if (!shared_grabber->grab(pic.pixels, width, height)) return false;
    pic.w = width;
    pic.h = height;
    pic.stride = width * 4;
    return true;
  };
  auto input = CaptureInput::start(std::move(grab), window, first_failure, options);
  if (!input) return std::unexpected(std::move(input.error()));
  return std::unique_ptr<SceneInput>(std::move(*input));
}

}  // namespace

// "+7" gives 7; "", "+", "-1", "7x" and values above 4294967295 give nothing.
std::optional<std::uint32_t> parse_id(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

std::expected<std::unique_ptr<CaptureInput>, std::string> CaptureInput::start(Grab grab, bool window,
                                                                              std::string first_failure,
                                                                              const Options& options) {
  Pic first;
  // Grabbing once on the caller's thread turns a source that cannot be read into an open error and
  // supplies the size before the loop runs.
  if (!grab(first)) return std::unexpected(std::move(first_failure));
  const std::uint32_t width = first.w, height = first.h;
  auto shared = std::make_shared<FeedShared>();
  shared->mailbox.publish(first);
  auto thread = base::spawn_thread("scene-capture", [shared, grab = std::move(grab), window, clock = options.clock] {
    run(grab, *shared, window, clock);
  });
  if (!thread) return std::unexpected(std::move(thread.error()));
  return std::unique_ptr<CaptureInput>(new CaptureInput(std::move(shared), std::move(*thread), width, height));
}

std::pair<std::uint32_t, std::uint32_t> CaptureInput::size() const {
  // Until a picture has been taken the first grab's size stands in; afterwards a resized window
  // shows its new size.
  if (taken().seq == 0) return {width_, height_};
  return {taken().w, taken().h};
}

Opened open_window(const std::string& id, const Options& options) {
  const auto number = parse_id(id);
  if (!number) return std::unexpected(std::string(kWindowGone));
  return start_grabber(x11capture::Grabber::window(*number), true, kWindowGone, kWindowGone, options);
}

Opened open_display(const std::string& id, const Options& options) {
  const auto number = parse_id(id);
  if (!number) return std::unexpected(std::string(kScreenNotConnected));
  return start_grabber(x11capture::Grabber::display(*number), false, kScreenNotConnected, kCaptureCannotStart, options);
}

}  // namespace scene_src::capture
