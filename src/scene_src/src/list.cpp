/*
 * Builds the window and display lists and fills in a thumbnail for each entry. The X11 facts
 * become entries whose id is decimal text, and with_thumbs then runs a ThumbMaker per entry on
 * short-lived threads. Such a maker can rest on thumb_of, which opens an input, waits for its
 * first picture and encodes it.
 */
#include "scene_src/list.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <span>
#include <thread>

#include "base/thread.hpp"
#include "scene_src/thumb.hpp"
#include "x11capture/enumerate.hpp"

namespace scene_src::list {
namespace {

using namespace std::chrono_literals;
constexpr std::size_t kAtOnce = 6;
constexpr auto kThumbWait = 700ms;
constexpr auto kThumbPoll = 15ms;

bool blank(const std::string& text) {
  // An empty text counts as blank too, as all_of holds for no characters.
  return std::ranges::all_of(text, [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

template <typename Entry>
std::expected<void, std::string> fill_thumbs(std::vector<Entry>& entries, const ThumbMaker& make) {
  // Batches run one after the other: 14 entries take 6, 6 and 2 threads, so at most six makers run
  // at once.
  for (std::size_t first = 0; first < entries.size(); first += kAtOnce) {
    std::vector<std::thread> threads;
    std::optional<std::string> failure;
    for (Entry& entry : std::span(entries).subspan(first, std::min(kAtOnce, entries.size() - first))) {
      auto thread = base::spawn_thread("scene-thumb", [&entry, &make, id = entry.id] { entry.thumb = make(id); });
      if (!thread) {
        failure = std::move(thread.error());
        break;
      }
      threads.push_back(std::move(*thread));
    }
    // Joined even after a failed spawn: the threads hold references to entries and make, and
    // destroying a joinable std::thread ends the process.
    for (std::thread& thread : threads) thread.join();
    if (failure) return std::unexpected(std::move(*failure));
  }
  return {};
}

}  // namespace

bool listable(const Candidate& candidate) {
  return candidate.on_screen && !candidate.layer_not_zero && !candidate.own && !blank(candidate.title) &&
         candidate.width >= 2 && candidate.height >= 2;
}

std::vector<WindowInfo> windows() {
  const auto own = static_cast<std::uint32_t>(::getpid());
  std::vector<WindowInfo> listed;
  for (x11capture::WindowFacts& facts : x11capture::windows()) {
    const Candidate candidate{.title = facts.title,
                              .on_screen = facts.viewable,
                              .layer_not_zero = !facts.ordinary,
                              .own = facts.pid == own,
                              .width = facts.width,
                              .height = facts.height};
    if (listable(candidate))
      listed.push_back({std::to_string(facts.id), std::move(facts.title), std::move(facts.app), std::nullopt});
  }
  return listed;
}

std::vector<DisplayInfo> displays() {
  std::vector<DisplayInfo> listed;
  for (const x11capture::Monitor& monitor : x11capture::monitors())
    listed.push_back({std::to_string(monitor.output), fmt::format("Screen {}", listed.size() + 1), monitor.width,
                      monitor.height, std::nullopt});
  return listed;
}

std::expected<void, std::string> with_thumbs(std::vector<WindowInfo>& entries, const ThumbMaker& make) {
  return fill_thumbs(entries, make);
}

std::expected<void, std::string> with_thumbs(std::vector<DisplayInfo>& entries, const ThumbMaker& make) {
  return fill_thumbs(entries, make);
}

// A source that cannot be opened, is gone, shows nothing within about 700 ms or fails to encode
// yields no thumbnail instead of an error.
std::optional<std::string> thumb_of(const OpenInput& open) {
  auto input = open();
  if (!input) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + kThumbWait;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    // The picture is looked for before the deadline is tested, so one published during the last
    // sleep still counts.
    if (const auto picture = (*input)->latest(now)) {
      auto url = thumb::data_url(*picture);
      return url ? std::optional(std::move(*url)) : std::nullopt;
    }
    if (now >= deadline || (*input)->gone()) return std::nullopt;
    std::this_thread::sleep_for(kThumbPoll);
  }
}

}  // namespace scene_src::list
