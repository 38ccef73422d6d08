/*
 * Changes the mixer settings under a lock and passes the outcome to the engine. A change edits a
 * copy of the cached settings, notes the chat device, and saves only if something differs; the
 * cache takes the copy once the save has worked. The engine is reached through the functions in
 * EngineLinks, which real_engine ties to the runner and the chat output.
 */
#include "mixer/service.hpp"

#include "base/thread.hpp"
#include "mic_list/platform.hpp"
#include "mixer/run.hpp"
#include "mixer/seams.hpp"
#include "mixer/snapshot.hpp"

namespace mixer::commands {

// The lambdas hold shared pointers, so chat_out and runner live as long as the links.
EngineLinks real_engine(std::shared_ptr<ChatOut> chat_out, std::shared_ptr<run::Runner> runner) {
  auto note = [chat_out = std::move(chat_out)](std::optional<std::string_view> device_id) {
    mixer::note_chat_out(*chat_out, device_id);
  };
  auto stop_on = [runner] { runner->stop_on(); };
  auto set_faders = [runner](const Faders& faders, const duck::Ducking& ducking) { runner->set_faders(faders, ducking); };
  return {std::move(note), std::move(stop_on), std::move(set_faders), mic_list::platform::endpoints,
          settings::write_atomically};
}

api::ApiError settings_error() { return api::ApiError::local("mixer_settings", "Could not save the mixer settings."); }

void Mixer::note_chat_out(const settings::Settings& settings) const {
  engine_.note_chat_out(settings.chat_out ? std::optional<std::string_view>(settings.chat_out->id) : std::nullopt);
}

// The caller must hold mutex_, as reload does.
Answer<void> Mixer::change_locked(const std::filesystem::path& folder, const Change& change) {
  if (!cache_) cache_ = settings::load(folder);
  settings::Settings copy = *cache_;
  change(copy);
  // Noted before the save, so the device is passed on even when nothing changed or the save fails.
  note_chat_out(copy);
  if (copy == *cache_) return {};
  // The cause of a failed save does not reach the page.
  if (!settings::save(folder, copy, engine_.write_file)) return std::unexpected(settings_error());
  cache_ = std::move(copy);
  return {};
}

Answer<settings::Settings> Mixer::change(const Folder& folder, const Change& change) {
  return change_then(folder, change, [](const settings::Settings& s) -> Answer<settings::Settings> { return s; });
}

bool Mixer::reload(const Folder& folder) {
  if (!folder) return false;
  std::lock_guard lock(mutex_);
  cache_ = settings::load(*folder);
  note_chat_out(*cache_);
  if (!change_locked(*folder, [](settings::Settings&) {})) return false;
  if (!cache_->on) engine_.stop_on();
  engine_.set_faders(cache_->faders(), cache_->ducking);
  return true;
}

void Mixer::edit_file(const std::function<void()>& edit) {
  std::lock_guard lock(mutex_);
  // Holding mutex_ keeps reload from reading the file halfway through the edit.
  edit();
}

// The thread works on this Mixer, so join_start must return before the Mixer goes. A second call
// first waits for the earlier thread, since assigning to a joinable std::thread ends the program.
void Mixer::start_saved(Folder folder) {
  join_start();
  start_thread_ = base::spawn_thread_or_panic("", [this, at = std::move(folder)] {
    // The edit changes nothing; the answer is true when the saved settings are on but their
    // snapshot is not, and the next step then saves them as off.
    const auto saved_on = change_then(
        at, [](settings::Settings&) {},
        [](const settings::Settings& s) -> Answer<bool> { return s.on && !snapshot(s).on; });
    // Errors of either step are dropped: there is no one to tell at start-up.
    if (saved_on && *saved_on) (void)change(at, [](settings::Settings& s) { s.on = false; });
  });
}

void Mixer::join_start() {
  if (start_thread_.joinable()) start_thread_.join();
}

}  // namespace mixer::commands
