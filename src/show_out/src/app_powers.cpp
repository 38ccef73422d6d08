// Powers and gift clips for the show: every firing runs as a task on the main
// thread, and a gift clip that is still downloading is waited for on the
// asynchronous runtime, so the show thread never waits for either.
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "base/log.hpp"
#include "library/library.hpp"
#include "powers/board.hpp"
#include "powers/powers.hpp"
#include "shell/app.hpp"
#include "shell/paths.hpp"
#include "show_out/app_sinks.hpp"
#include "show_out/gift_choice.hpp"
#include "show_out/gift_powers.hpp"

namespace show_out {
namespace {

constexpr auto kShow = powers::Source::Show;

// Looks the power board up afresh on each call instead of keeping it, so a call without a board
// ends in an empty list, an error text, false or no action. It keeps only a reference to the app,
// which must outlive every task and wait that shares this object.
class StudioPowerServices final : public PowerServices {
 public:
  explicit StudioPowerServices(shell::App& app) : app_(app) {}

  std::expected<void, std::string> run_on_main(std::function<void()> task) override {
    if (!app_.run_on_main(std::move(task))) return std::unexpected(std::string("the event loop has ended"));
    return {};
  }
  std::vector<powers::model::Power> power_list() override {
    const auto board = app_.try_state<powers::board::State>();
    return board ? powers::power_list(*board) : std::vector<powers::model::Power>{};
  }
  // An installed studio's resource folder; a build tree has none.
  std::optional<std::filesystem::path> shipped_dir() override {
    auto resources = shell::paths::resource_dir();
    return resources ? std::optional(*resources / "show" / "gifts") : std::nullopt;
  }
  std::optional<std::filesystem::path> clips_dir() override {
    // The reason for a failure is dropped here; the caller sees only that there is no folder, and
    // then neither fetches clips nor waits for one.
    auto dir = library::clips_dir(app_);
    return dir ? std::optional(std::move(*dir)) : std::nullopt;
  }
  void fetch_missing(const std::vector<std::string>& ids, const std::filesystem::path& dir) override {
    gift_powers::fetch_missing(app_, ids, dir);
  }
  std::optional<std::string> play_shipped(const std::string& clip_id, const std::filesystem::path& file) override {
    const auto board = app_.try_state<powers::board::State>();
    if (!board) return std::string("no power board");
    return powers::play_shipped(*board->links(), clip_id, file, kShow);
  }
  std::optional<std::string> fire_from(const std::string& power_id) override {
    const auto board = app_.try_state<powers::board::State>();
    if (!board) return std::string("no power board");
    return powers::fire_from(*board, power_id, kShow);
  }
  void stop() override {
    if (const auto board = app_.try_state<powers::board::State>()) powers::stop(*board);
  }
  bool busy() override {
    const auto board = app_.try_state<powers::board::State>();
    return board && powers::running(*board);
  }
  std::expected<void, std::string> wait_cached(const std::filesystem::path& dir, const std::string& clip_id,
                                               ClipWaits::Done done) override {
    return clip_waits(app_)->wait(dir, clip_id, std::move(done));
  }

 private:
  shell::App& app_;
};

// A value in `error` means failure and none means success, so a call that went well logs nothing.
void report(std::string_view what, const std::string& id, const std::optional<std::string>& error) {
  if (error) base::log_error(fmt::format("show: {} {} failed: {}", what, id, *error));
}

}  // namespace

std::shared_ptr<PowerServices> app_power_services(shell::App& app) {
  return std::make_shared<StudioPowerServices>(app);
}

std::shared_ptr<ClipWaits> clip_waits(shell::App& app) {
  // One set of waits serves the whole app, so that cancelling it reaches every pending wait. The
  // state is read again after registering because another thread may have registered its own set
  // in between, and the caller must get the one that stayed.
  if (auto waits = app.try_state<ClipWaits>()) return waits;
  app.manage(std::make_shared<ClipWaits>(app.runtime().executor()));  // the first registration stays
  return app.try_state<ClipWaits>();
}

void AppPowers::fire(std::vector<std::string> ids) {
  // The task holds its own share of the services and not `this`, so it can still run after this
  // sink has gone with its show.
  auto queued = services_->run_on_main([services = services_, ids = std::move(ids)] { fire_picked(services, ids); });
  if (!queued) base::log_error(fmt::format("show: power not queued: {}", queued.error()));
}

void AppPowers::stop_all() {
  auto queued = services_->run_on_main([services = services_] { services->stop(); });
  if (!queued) base::log_error(fmt::format("show: power stop not queued: {}", queued.error()));
}

// Answers on the calling thread without going through the main thread, so a firing that is still
// queued there does not count yet.
bool AppPowers::busy() { return services_->busy(); }

void fire_picked(const std::shared_ptr<PowerServices>& services, const std::vector<std::string>& ids) {
  const std::vector<powers::model::Power> list = services->power_list();
  const std::optional<std::filesystem::path> cache = services->clips_dir();
  const auto picked = gift_powers::pick(list, ids, services->shipped_dir(), cache);
  // Fetches for all candidates, even when another one is played now, so that a later gift can find
  // its clip in the cache. It comes before the wait below, which only watches for the file and
  // starts no download.
  if (cache) services->fetch_missing(ids, *cache);
  if (!picked) return;
  if (const auto* clip = std::get_if<gift_powers::ClipPick>(&*picked)) {
    report("power", clip->id, services->play_shipped(clip->id, clip->path));
    return;
  }
  const std::string& id = std::get<gift_powers::PowerPick>(*picked).id;
  const bool listed = std::ranges::any_of(list, [&](const powers::model::Power& p) { return p.id == id; });
  // With the single candidate "gift-7001", no such power and no file yet, `pick` falls back to the
  // power "gift-7001"; the prefix and the missing list entry show that it is really a clip still
  // to come. A listed power whose id happens to start with "gift-" is fired as a power.
  if (!id.starts_with("gift-") || listed) {
    report("power", id, services->fire_from(id));
  } else if (cache) {
    play_when_cached(services, id, *cache);
  }
}

void play_when_cached(const std::shared_ptr<PowerServices>& services, const std::string& clip_id,
                      const std::filesystem::path& clips_dir) {
  // The callback owns copies of the services and the id because it runs on the runtime long after
  // this call has returned.
  auto waiting = services->wait_cached(clips_dir, clip_id, [services, clip_id](std::optional<std::filesystem::path> file) {
    if (!file) {
      base::log_error(fmt::format("show: gift clip {} did not arrive in time", clip_id));
      return;
    }
    // Playing belongs on the main thread, so the runtime's callback only queues it there.
    auto queued = services->run_on_main(
        [services, clip_id, file = std::move(*file)] { report("gift clip", clip_id, services->play_shipped(clip_id, file)); });
    if (!queued) base::log_error(fmt::format("show: gift clip not queued: {}", queued.error()));
  });
  if (!waiting) base::log_error(fmt::format("show: gift clip not queued: {}", waiting.error()));
}

}  // namespace show_out
