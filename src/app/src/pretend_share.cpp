#include "pretend_share.hpp"

#include <chrono>

#include "base/thread.hpp"

namespace app {
namespace {

// Well inside the session's heartbeat silence limit.
constexpr auto kBeat = std::chrono::seconds(2);

}  // namespace

PretendShare::~PretendShare() { stop(); }

std::expected<help_app::media::Started, std::string> PretendShare::start(std::string, std::string,
                                                                         help_app::media::OnEvent on_event) {
  stop();
  std::lock_guard lock(mutex_);
  auto beats = base::spawn_stoppable_thread(
      "pretend share", [this, on_event = std::move(on_event)](std::stop_token stopping) {
        std::unique_lock held(mutex_);
        while (true) {
          // Wakes only when stopped or when the beat is due.
          wake_.wait_for(held, stopping, kBeat, [] { return false; });
          if (stopping.stop_requested()) return;
          held.unlock();
          on_event(help_app::media::media_event::Data{R"({"t":"hb"})"});
          held.lock();
        }
      });
  if (!beats) return std::unexpected(beats.error());
  beats_ = std::move(*beats);
  return help_app::media::Started{"v=0\r\n", help_input::Rect{0, 0, 1280, 1024}};
}

void PretendShare::stop() {
  std::jthread ending;
  {
    std::lock_guard lock(mutex_);
    beats_.request_stop();
    // A session ended by a beat itself stops from the beating thread, which
    // cannot wait for itself: it ends after this beat and is joined later.
    if (beats_.get_id() == std::this_thread::get_id()) return;
    ending = std::move(beats_);
  }
  // Joined outside the lock, which the beating thread takes.
  if (ending.joinable()) ending.join();
}

}  // namespace app
