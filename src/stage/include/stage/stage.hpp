#pragma once
// The stage service: the one shared handle that owns the stage settings
// document ("stage.json") with its sync state, the live unsaved state of the
// stage (preview, now-playing track), the renderer output, and the change
// counter other threads sleep on.
//
// Locks, each held only to copy or replace what it guards, never while an
// event is emitted or a callback runs. Where two are held together: the
// stored record, then the display, then the renderer output's own lock.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "api/api_error.hpp"
#include "gift_images/store.hpp"
#include "json/value.hpp"
#include "recent_gifters/store.hpp"
#include "shell/async_lock.hpp"
#include "stage/records.hpp"
#include "stage_battle/battle.hpp"
#include "stage_output/output.hpp"
#include "stage_overlay/battle.hpp"
#include "stage_overlay/display.hpp"
#include "stagerules/stagerules.hpp"

namespace shell {
class App;
}
namespace api {
class Api;
}

namespace stage {

// "stage-assets" inside the application data folder: the folder the renderer reads.
std::filesystem::path assets_folder(const std::filesystem::path& data_dir);

// The built-in default document, parsed.
json::Value default_settings();

// What the stage asks of the show output, which it cannot link: whether a
// show runs, and whether a gift-power clip shows a gift of this name.
struct ShowOutputView {
  std::function<bool()> running = [] { return false; };
  std::function<bool(std::string_view gift_name)> has_clip = [](std::string_view) { return false; };
};

// What the player's overlay thread draws over the camera.
struct OverlayInput {
  std::optional<stage_battle::BattleState> battle;  // its last gift showing the local picture and whether a clip shows it
  json::Value camera;                 // the shown "camera" section, null when absent
  std::optional<stage_overlay::model::NowPlaying> now_playing;
};

// Emits a front-end event with its JSON payload to every window.
using EventSink = std::function<void(std::string_view event, std::string_view payload)>;

class Stage {
 public:
  // Never fails: a missing or unusable "stage.json" gives the default
  // document (an unusable one is moved aside first), a bad display file no
  // display. `hands`: the raised-hands trigger whose switch the stored rules
  // set (the studio's, which the compose thread reads; a test's own).
  static std::shared_ptr<Stage> open(const std::filesystem::path& data_dir,
                                     std::shared_ptr<stagerules::Hands> hands = std::make_shared<stagerules::Hands>());

  // Writes `record` to "stage.json" as compact JSON.
  std::expected<void, api::ApiError> save(const Cache& record) const;

  // Merges `patch` into the stored document, checks it, records it as
  // pending for the web service, saves, and only then takes it over. Does not
  // announce or sync.
  std::expected<void, api::ApiError> change(const json::Value& patch);

  // One exchange with the web service's copy of the settings: pushes the
  // whole document when changes are pending, else fetches the service's
  // copy, and installs the outcome. One sync runs at a time; the stored
  // record is never locked across a request. A failure changes nothing.
  boost::asio::awaitable<std::expected<void, api::ApiError>> sync(const api::Api& client, std::string token);

  std::expected<void, api::ApiError> set_powers(json::Array powers);
  std::expected<void, api::ApiError> set_powers_offered(json::Array powers, const std::vector<std::string>& ids);
  // "powers" when it is an array.
  std::optional<json::Array> powers() const;
  // The texts of "powersOffered", other elements skipped, when it is an array.
  std::optional<std::vector<std::string>> powers_offered() const;
  // The usable rules of the stored "stageRules" (at most 64), read under the
  // document's lock; none when absent or not a list.
  std::vector<stagerules::Rule> stage_rules() const;

  // The preview patch, shown but not stored; cleared by every change.
  void set_preview(std::optional<json::Value> patch);
  // The stored document with the preview merged over it.
  json::Value shown() const;
  // The stored document alone.
  json::Value stored_settings() const;

  Snapshot snapshot() const;
  bool monitor() const;  // whether the stage output should be on

  // Saves the display id to "stage-display-id.txt", then keeps it; the stage
  // window goes back to full screen.
  std::expected<void, api::ApiError> set_display(std::string name);
  // A display id from the old file becomes the id of the display it meant
  // among `displays` and is saved; true when that happened.
  bool migrate_display(std::span<const stage_overlay::display::Connected> displays);

  // Whether the stage window is held out of full screen; cleared by a change
  // that patches "monitor"."fullscreen".
  void set_windowed(bool windowed) { windowed_.store(windowed); }
  // The display id came from the old "stage-display.txt".
  bool display_legacy() const { return display_legacy_.load(); }

  // Recomputes the hands switch from the stored rules, bumps the change
  // counter and wakes every waiter.
  void touch();
  // The raised-hands trigger the stored rules switch.
  const std::shared_ptr<stagerules::Hands>& hands() const { return hands_; }
  // Blocks while the change counter equals `last`, at most `timeout` when
  // given; gives the counter at return.
  std::uint64_t wait_change(std::uint64_t last,
                            std::optional<std::chrono::milliseconds> timeout = std::nullopt) const;

  // Sign-out: the default document saved (a failure ignored), preview and
  // track cleared, the recent gifters forgotten, the renderer output reset,
  // then a touch.
  void reset();

  // Now playing.
  std::optional<stage_overlay::model::NowPlaying> now_playing() const;
  // Stores the track and spreads a change: the renderer's now-playing line, a
  // touch, and "nowplaying://track" once events are kept.
  void set_now_playing(const std::optional<stage_overlay::model::NowPlaying>& track);
  // A visible "nowPlaying" element on the monitor layout or on the enabled
  // camera layout of the stored document.
  bool wants_now_playing() const;
  // Keeps `callback` (replacing an earlier one) and calls it at once with the
  // current answer.
  void on_now_playing_wanted(std::function<void(bool)> callback);
  // Tells the callback the current answer when it differs from the last told.
  void tell_now_playing_wanted();

  // Keeps where events go; the first call wins. Until then none is emitted.
  void keep_events(EventSink sink);

  // The application data folder the stage's files lie in.
  const std::filesystem::path& data_dir() const { return dir_; }
  stage_output::Output& output() { return output_; }
  gift_images::GiftImages& gifts() { return gifts_; }
  // The recent battle gifters; the app also holds it for the practice show.
  const std::shared_ptr<recent_gifters::RecentGifters>& gifters() const { return gifters_; }

  // A live active battle holds the stage at least this long after its newest report.
  static constexpr double kHoldMs = 60'000;

  // The newest accepted battle.
  std::optional<stage_battle::BattleState> battle() const;
  void keep_battle(stage_battle::BattleState battle);
  // A live report sets the hold of the stage (until the later of the end and
  // `now_ms` + 60 s while active; none otherwise) and is taken. A test report
  // is taken only when no hold lasts at `now_ms`.
  bool hold_for(bool test, const stage_battle::BattleState& battle, double now_ms);
  // Writes the battle line for `battle`, its last gift showing the local
  // picture when there is one, to the renderer output.
  void send_battle_line(const stage_battle::BattleState& battle);

  // The overlay thread's input, read again whenever wait_change returns.
  OverlayInput overlay_input() const;

  // The show output as the start-up installs it; until then no show runs.
  void keep_show_output(ShowOutputView view);
  ShowOutputView show_output() const;

 private:
  Stage(std::filesystem::path dir, Cache cache, std::optional<std::string> display, bool display_legacy,
        std::shared_ptr<stagerules::Hands> hands);

  // The record after an exchange that answered with `service_copy` at `rev`:
  // `pushed` is the pending value the exchange started from. Caller holds cache_mutex_.
  Cache synced_record(std::optional<json::Value> service_copy, std::uint64_t rev, bool conflict, bool refused,
                      bool support, const std::optional<json::Value>& pushed) const;

  void emit(std::string_view event, std::string_view payload) const;

  const std::filesystem::path dir_;
  stage_output::Output output_;

  mutable std::mutex cache_mutex_;
  Cache cache_;  // guarded by cache_mutex_
  shell::AsyncLock sync_lock_;  // held over a whole exchange with the web service

  mutable std::mutex display_mutex_;
  std::optional<std::string> display_;  // guarded by display_mutex_

  mutable std::mutex preview_mutex_;
  std::optional<json::Value> preview_;  // guarded by preview_mutex_

  mutable std::mutex changes_mutex_;
  mutable std::condition_variable changed_;
  std::uint64_t changes_ = 0;  // guarded by changes_mutex_

  mutable std::mutex now_playing_mutex_;
  std::optional<stage_overlay::model::NowPlaying> now_playing_;  // guarded by now_playing_mutex_

  std::mutex hook_mutex_;
  std::function<void(bool)> hook_;  // guarded by hook_mutex_
  bool hook_told_ = false;          // guarded by hook_mutex_

  gift_images::GiftImages gifts_;
  const std::shared_ptr<recent_gifters::RecentGifters> gifters_;

  mutable std::mutex battle_mutex_;
  std::optional<stage_battle::BattleState> battle_;  // guarded by battle_mutex_
  std::mutex hold_mutex_;
  double battle_hold_until_ = 0;  // guarded by hold_mutex_; ms since the epoch, 0: none

  mutable std::mutex show_output_mutex_;
  ShowOutputView show_output_;  // guarded by show_output_mutex_

  mutable std::mutex events_mutex_;
  EventSink events_;  // guarded by events_mutex_; set once

  std::atomic<bool> display_legacy_;
  std::atomic<bool> windowed_{false};
  const std::shared_ptr<stagerules::Hands> hands_;
};

// Emits "stage://settings" with the snapshot, keeps the application as the
// stage's event target at the first call, tells the now-playing watcher when
// its wish changed, and starts the settings follow-up unless one runs.
// Gives the snapshot.
Snapshot announce(shell::App& app);

// Brings the monitor output back at start-up; `windowed` holds the stage
// window out of full screen (its saved display is not connected).
void restore_output(shell::App& app, bool windowed);

// Runs the stage rules on the event in a task on the main thread, with the
// studio's Stage and rule states; the firing is dropped, and so is the event
// when the task cannot be posted or a state is missing.
void stage_link_event(shell::App& app, stagerules::Event event);

// A key the Stage machine fired: the stage rules run on the event stage {"id": key}.
void stage_key(shell::App& app, std::string key);

// The front end's test cue through the rules' cue sink, with the source
// "test": "unknown light" for an id that is not 1 to 64 of A-Z, a-z, 0-9, "-"
// and "_"; "Glimmer Kit is not connected" while the sink is not connected.
std::expected<void, std::string> stage_link_send(const stagerules::Live& rules, std::string_view cue,
                                                 stagerules::Quantize at);

}  // namespace stage
