#pragma once
// One running show link: the state the pump thread, the senders on any thread
// and the stop share. A new link is built on every start; the identity, the
// pinned key, the remembered addresses and the last scene outlive it.
//
// Locks: each guards the fields below it. No two are held at once, except
// `SCENE` (service.hpp) before `client` when the remembered scene is sent, and
// `stage_key` while the keychain is written.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/clock.hpp"
#include "show_link/driver/client.hpp"
#include "show_link/media/ask.hpp"
#include "show/feed.hpp"
#include "show_link/msg/msg.hpp"
#include "stagelink/targets.hpp"

namespace stagelink {

inline constexpr std::string_view kNotConnected = "Stage not connected";
inline constexpr std::string_view kStageStarting = "skipped, Stage starting";
// Sends are answered kStageStarting this long after a connected link went
// down, or after the pinned Stage came up without its hello yet.
inline constexpr std::chrono::seconds kStartingWindow{60};

// The Stage machine's UDP port for its sound.
inline constexpr std::uint16_t kSoundPort = 7423;

// The Stage's sound while it comes in: the sound thread's stop source, the ask
// that tells the Stage to stop sending, and the thread itself, joined with
// the link's other threads.
struct StageSound {
  std::stop_source stop;
  show_link::media::MediaAsk quiet{};
  std::thread thread{};
};

// The last track the Stage's status named: unset until the first status of a
// connection, then a track or none.
using TrackMemory = std::optional<std::optional<std::string>>;

struct Link {
  std::optional<std::filesystem::path> path;  // the remembered-addresses file
  std::shared_ptr<StageKeySlot> stage_key = std::make_shared<StageKeySlot>();
  std::shared_ptr<FinderSlot> finder = std::make_shared<FinderSlot>();
  std::shared_ptr<base::Clock> clock = base::system_clock();
  std::uint16_t sound_port = kSoundPort;
  // The studio's show: the beats and the sound level go to it while it runs.
  std::shared_ptr<show::Feed> show = std::make_shared<show::Feed>();

  std::mutex client_mutex;
  std::optional<show_link::driver::Client> client;  // emptied when the link stops

  std::atomic<std::uint64_t> seq{0};  // the last cue number given out

  std::mutex studio_mutex;
  show_link::msg::StudioStatus studio;  // sent every second

  std::mutex since_mutex;
  std::optional<std::chrono::steady_clock::time_point> since;  // start of the "Stage starting" window

  std::mutex name_mutex;
  std::string name;  // the Stage's display name

  std::mutex track_mutex;
  TrackMemory track;

  std::mutex sound_mutex;
  std::optional<StageSound> sound;
  // Sound threads told to stop, joined when the link's threads are.
  std::vector<std::thread> ended_sound;

  std::atomic<bool> connected{false};  // the Stage's hello came on this connection
  std::atomic<bool> allow{false};      // a fresh connection waits for its hello
  std::stop_source stopping;  // asked when the link is taken down

  // Hands `message` to the client's queue while the Stage is connected; else
  // kStageStarting inside the window, kNotConnected outside it. Never waits
  // on the network; the message is dropped on failure.
  std::expected<void, std::string> send(show_link::msg::Msg message);
};

// Stops the Stage's sound when it runs; with `tell`, asks the Stage to stop
// sending it. The thread is joined later, with the link's other threads.
void quiet_stage(Link& link, bool tell);

}  // namespace stagelink
