#pragma once
// The running show as a whole: starting and stopping it with the account,
// the director switch and the show mode, and the entries through which the
// rest of the studio reaches it while it runs.
//
// Lock order: SHOW before OUT and STINGER; OUT before STINGER and the show
// cameras' lock. The show thread never takes SHOW, so a stop may join it
// while holding SHOW. Camera events are fed to the show after OUT is released.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "base/thread_keeper.hpp"
#include "player/transition/transition.hpp"
#include "show/host.hpp"
#include "show_out/allowed.hpp"
#include "show_out/sinks.hpp"
#include "show_out/studio_out.hpp"
#include "show_trans/clip/library.hpp"
#include "show_trans/player/sink.hpp"
#include "showdirector/director.hpp"

namespace shell {
class App;
}
namespace showcams {
class Show;
}
namespace show_out::card {
struct Cards;
}

namespace show_out {

// The stinger player as the show uses it.
class StingerPlayer {
 public:
  virtual ~StingerPlayer() = default;
  // "calm", "build", "peak" or "takeover", matched against the clips' moods.
  virtual void set_mood(std::string mood) = 0;
  // Cues a stinger over a cut of `ms`; its cover time in ms, or none.
  virtual std::optional<std::uint32_t> cue(std::uint32_t ms, TransitionReason reason) = 0;
  // One output frame's step, with the frames going to `sink`.
  virtual void tick(show_trans::player::Sink& sink) = 0;
};

// The show output's state; present from a show's start until it stops.
struct OutSlot {
  std::mutex mutex;
  std::optional<StudioOut> out;
};
// The running show thread, and a count of the shows started.
struct ShowSlot {
  std::mutex mutex;
  std::optional<show::ShowHost> host;
  std::uint64_t generation = 0;
};
// The stinger player of the running show, once its library has loaded. Its
// destructor joins the player's workers: take it out under the lock and drop
// it after releasing the lock.
struct StingerSlot {
  std::mutex mutex;
  std::unique_ptr<StingerPlayer> player;
};

// What a show starts with. The studio uses `standard()`; tests replace parts.
struct Launch {
  std::function<Sinks(shell::App&)> make_sinks;
  std::function<std::shared_ptr<base::Clock>()> step_clock;
  std::function<showdirector::director::Director()> make_director;
  // The stinger source folders in the order they are tried (missing ones included).
  std::function<std::vector<std::filesystem::path>(const std::filesystem::path& show_dir)> stinger_folders;
  std::function<show_trans::clip::Library(const std::filesystem::path& folder, const std::filesystem::path& cache)>
      load_library;
  std::function<std::expected<std::unique_ptr<StingerPlayer>, std::string>(std::vector<show_trans::clip::ClipInfo>,
                                                                           std::uint64_t seed)>
      make_player;

  static Launch standard();
};

// The show output of one studio: its show, its output state and its stinger
// player (OUT, SHOW and STINGER of the lock order above), what its shows
// start with, and the threads loading their stinger libraries. Kept with the
// app's state (`output_of`); the entries below that run without the app are
// handed it.
struct ShowOutput {
  OutSlot out;
  ShowSlot show;
  StingerSlot stinger;
  std::mutex launch_mutex;
  Launch launch = Launch::standard();  // guarded by launch_mutex
  base::ThreadKeeper loaders;  // joined first when the output goes, while the slots are still there
};
std::shared_ptr<ShowOutput> output_of(shell::App& app);
// The show cameras of `app`, which its shows cut and the player frames by.
std::shared_ptr<showcams::Show> cams_of(shell::App& app);
// The overlay cards of `app`, which its shows set and the overlay painter draws.
std::shared_ptr<card::Cards> cards_of(shell::App& app);

// Replaces what the next shows of `app` start with; the previous launch is returned.
Launch set_launch(shell::App& app, Launch launch);

// Whether the show output holds a running show.
bool running(ShowOutput& output);

// An accepted gift that has a gift clip; heard on the next step.
void gift_sent(ShowOutput& output, std::string_view gift_name, std::uint32_t unit_value);

// The stage acknowledged a light cue. Takes OUT, which the show thread holds
// while it sends cues: the show link must call this with none of its own
// locks held.
void on_ack(ShowOutput& output, std::uint64_t seq, bool ok);

// The fade that lets a stinger with this cover time cover a scene change:
// twice the cover time, from 1 to 3000 ms.
player::transition::Transition fade_for_cover(std::uint32_t cover_ms);
// A stinger over a scene change of `ms`: its fade, or none without a stinger
// player or a stinger that covers. Takes STINGER only.
std::optional<player::transition::Transition> scene_stinger(ShowOutput& output, std::uint32_t ms);

// One step of the stinger player into `sink` on the compose thread; false
// without a player. Takes STINGER only.
bool stinger_step(ShowOutput& output, show_trans::player::Sink& sink);

// At exit: stops a running show, joins the stinger-library threads and
// cancels the pending gift clip waits. Never call it holding SHOW.
void shutdown(shell::App& app);

}  // namespace show_out
