// The pool thread: works out which camera devices are needed, keeps one slot
// per device, routes the live camera's status and publishes the slots.
#include <algorithm>

#include "base/thread_keeper.hpp"
#include "player/setup/sources.hpp"
#include "player_pool/pool_loop.hpp"

namespace player_pool {
namespace {

using player::setup::CameraStatus;
using player::setup::Settings;

// One camera device. `latest`, `shown` and `status` are shared with its source thread; the rest is
// the pool thread's own bookkeeping. `key` is the resolved device, `aliases` are the wanted keys
// that lead to it, and `primary` is the alias it was opened with.
struct Slot {
  std::shared_ptr<player_engine::LatestCamera> latest;
  std::stop_source stop;
  std::shared_ptr<std::atomic<bool>> shown;
  std::shared_ptr<player_engine::Locked<CameraStatus>> status;
  CameraKey key;
  std::vector<CameraKey> aliases;
  CameraKey primary;
  std::optional<player::setup::CameraMode> mode;
};

// What decides the slots. `run` compares it with the last one, so a tick without changes does not
// call the resolver.
struct Snapshot {
  std::uint64_t rev = 0;
  bool wanted = false;
  bool preview = false;
  std::vector<std::string> warm;
  bool operator==(const Snapshot&) const = default;
};

struct Group {
  CameraKey key;
  std::vector<CameraKey> aliases;
};

// The capture mode of the first source on `camera` that has one.
std::optional<player::setup::CameraMode> mode_of(const Settings& settings, const CameraKey& camera) {
  for (const auto& source : settings.sources)
    if (source.camera == camera && source.camera_mode) return source.camera_mode;
  return std::nullopt;
}

void append_new(std::vector<CameraKey>& keys, const CameraKey& key) {
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

// Order matters: the first key of a device becomes its `primary` and so picks the capture mode.
// Editor sources count even when `snap.wanted` is false, and an editor id without a matching
// source falls back to `settings.camera`.
std::vector<CameraKey> wanted_keys(const Snapshot& snap, const player::setup::CameraSetup& setup) {
  const Settings& settings = setup.settings;
  std::vector<CameraKey> keys;
  if (snap.wanted) {
    keys = player::setup::sources::warm_set(settings, snap.preview ? setup.viewing : std::nullopt);
    for (const auto& key : snap.warm) append_new(keys, key);
  }
  for (const auto& id : setup.editor_sources) {
    const auto source = std::find_if(settings.sources.begin(), settings.sources.end(),
                                     [&](const player::setup::sources::Source& s) { return s.id == id; });
    append_new(keys, source != settings.sources.end() ? source->camera : settings.camera);
  }
  return keys;
}

std::vector<Group> group(const std::vector<CameraKey>& keys, const CameraResolver& resolver) {
  std::vector<CameraKey> resolved;
  if (!keys.empty()) resolved = resolver(keys);
  std::vector<Group> groups;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // A key that the resolver leaves empty or does not answer stands for itself. If keys A and B
    // both resolve to C, they form one group with key C and aliases A and B, so the device gets
    // one slot.
    const CameraKey key = i < resolved.size() && resolved[i] ? resolved[i] : keys[i];
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.key == key; });
    if (it == groups.end()) groups.push_back({key, {keys[i]}});
    else it->aliases.push_back(keys[i]);
  }
  return groups;
}

class PoolThread {
 public:
  PoolThread(const PoolDeps& deps, std::shared_ptr<player::setup::CameraCtl> ctl,
             std::shared_ptr<player_engine::Pool> pool, std::stop_token stop, std::shared_ptr<base::Clock> clock)
      : deps_(deps), ctl_(std::move(ctl)), pool_(std::move(pool)), stop_(std::move(stop)), clock_(std::move(clock)) {}

  void run() {
    std::optional<Snapshot> last;
    while (!stop_.stop_requested()) {
      const std::shared_ptr<const player::setup::CameraSetup> setup = ctl_->setup();
      Snapshot snap{setup->rev, setup->wanted(), ctl_->preview_shown.load(), deps_.warm()};
      if (snap != last) {
        recompute(snap, *setup);
        last = std::move(snap);
      }
      (void)clock_->sleep_for(deps_.timing.tick, stop_);
    }
    // Every slot is asked to stop before any thread is joined, so they wind down side by side. The
    // pool is emptied before the wait, so no key leads to a stopping camera meanwhile.
    for (auto& slot : slots_) slot.stop.request_stop();
    pool_->publish({});
    threads_.join_all();
  }

 private:
  void recompute(const Snapshot& snap, const player::setup::CameraSetup& setup) {
    const Settings& settings = setup.settings;
    const auto groups = group(wanted_keys(snap, setup), deps_.resolver);

    std::erase_if(slots_, [&](Slot& slot) {
      const bool needed = std::any_of(groups.begin(), groups.end(), [&](const Group& g) { return g.key == slot.key; });
      // A changed capture mode drops the slot too; the loop below then makes a new one in the same
      // pass.
      if (needed && slot.mode == mode_of(settings, slot.primary)) return false;
      slot.stop.request_stop();  // its thread ends on its own; the keeper joins it
      return true;
    });
    for (const auto& g : groups) {
      auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.key == g.key; });
      // A kept slot takes over only the aliases. Its `primary` stays, so its session runs on
      // undisturbed.
      if (it != slots_.end()) it->aliases = g.aliases;
      else slots_.push_back(make_slot(settings, g));
    }

    for (auto& slot : slots_) {
      const bool live = snap.wanted && std::find(slot.aliases.begin(), slot.aliases.end(), settings.camera) !=
                                           slot.aliases.end();
      // Set before the status is sent, so that changes from here on are reported by the source
      // thread. The stored status has to be sent as well, because the source thread did not report
      // it to `ctl` while the slot was hidden.
      const bool was_shown = slot.shown->exchange(live);
      if (live && !was_shown) {
        CameraStatus status = slot.status->get();
        if (status.state == CameraStatus::State::Busy) status = {CameraStatus::State::Opening, {}};
        ctl_->set_status(status);
      }
    }
    // No slot is shown now, so the default status replaces what the last live camera left.
    if (!snap.wanted) ctl_->set_status({});

    std::vector<player_engine::Entry> entries;
    for (const auto& slot : slots_)
      for (const auto& alias : slot.aliases) entries.emplace_back(alias, slot.latest);
    pool_->publish(std::move(entries));
  }

  Slot make_slot(const Settings& settings, const Group& g) {
    Slot slot;
    slot.key = g.key;
    slot.aliases = g.aliases;
    slot.primary = g.aliases.front();
    slot.mode = mode_of(settings, slot.primary);
    slot.latest = std::make_shared<player_engine::LatestCamera>();
    slot.latest->active.store(true);
    // Starts hidden even for the live camera: `recompute` then sees it turn shown and sends its
    // status.
    slot.shown = std::make_shared<std::atomic<bool>>(false);
    slot.status = std::make_shared<player_engine::Locked<CameraStatus>>(CameraStatus{CameraStatus::State::Opening, {}});
    SourceRun run{deps_.opener, ctl_, slot.latest, slot.shown, slot.status, slot.stop.get_token(), stop_, clock_,
                  slot.primary, deps_.timing};
    // The thread owns its `run` and holds shares of the slot's state, so the `Slot` itself can be
    // moved or erased while the thread works.
    threads_.spawn_or_panic("camera-source", [run = std::move(run)] { camera_loop(run); });
    return slot;
  }

  // A reference: the caller must keep the dependencies alive until `run` returns. In `pool_body`
  // the returned function holds them.
  const PoolDeps& deps_;
  std::shared_ptr<player::setup::CameraCtl> ctl_;
  std::shared_ptr<player_engine::Pool> pool_;
  std::stop_token stop_;
  std::shared_ptr<base::Clock> clock_;
  std::vector<Slot> slots_;
  base::ThreadKeeper threads_;  // the slots' threads, each joined once it has ended
};

}  // namespace

void pool_loop(const PoolDeps& deps, std::shared_ptr<player::setup::CameraCtl> ctl,
               std::shared_ptr<player_engine::Pool> pool, std::stop_token stop, std::shared_ptr<base::Clock> clock) {
  PoolThread(deps, std::move(ctl), std::move(pool), std::move(stop), std::move(clock)).run();
}

std::function<void(const player_engine::PoolRun&)> pool_body(PoolDeps deps) {
  return [deps = std::move(deps)](const player_engine::PoolRun& run) { pool_loop(deps, run.ctl, run.pool, run.stop, run.clock); };
}

}  // namespace player_pool
