/*
 * Answers the executor's questions from the running app and sends each settings edit to the lock
 * of the file's owner. `executor` ties it together: `parts_of` collects handles and callbacks from
 * the app, `RealHost` keeps them, and its methods call on them when asked. Player and mixer are
 * looked up on each call, so either may be absent at one call and present at the next. Several
 * callbacks hold the app by reference, so the app must outlive the executor. The device and
 * consent setters all answer `kUnsupported`.
 */
#include <algorithm>
#include <chrono>

#include "base/log.hpp"
#include "base/text.hpp"
#include "camera_device/commands.hpp"
#include "camera_device/host.hpp"
#include "crashlog/crashlog.hpp"
#include "help_fix/errors.hpp"
#include "help_fix/real.hpp"
#include "library/library.hpp"
#include "mic_list/platform.hpp"
#include "mixer/service.hpp"
#include "player_engine/player.hpp"
#include "shell/app.hpp"
#include "support_state/ui.hpp"
#include "tls/backups.hpp"
#include "tls/os_version.hpp"
#include "tls/platform.hpp"
#include "tls/settings_file.hpp"
#include "token_store/token_store.hpp"

namespace help_fix::real {
namespace {

namespace fs = std::filesystem;

SetterAnswer unsupported() { return std::unexpected(std::string(kUnsupported)); }

// True only when there is a store, reading it succeeds and it holds a token; a failed read counts
// as signed out.
bool signed_in(const token_store::TokenStore* store) {
  if (!store) return false;
  const auto token = store->get();
  return token && token->has_value();
}

// Our copies of LIVE Zovuzo's settings file, by name in ascending byte order.
std::vector<std::string> backup_names(const tls::Locations& locations) {
  std::vector<std::string> names;
  const std::optional<fs::path> settings = locations.settings_path();
  if (!settings) return names;
  for (const fs::path& copy : tls::flow::backups(*settings)) {
    std::string name = copy.filename().string();
    // The names end up in JSON text, so a name that is not valid UTF-8 is left out: repaired, it
    // would no longer name the file on disk.
    if (base::to_valid_utf8(name) == name) names.push_back(std::move(name));
  }
  std::ranges::sort(names);
  return names;
}

// An empty `default_id` equals no id, so without a default device no input is marked.
AudioDevice input(const mic_list::Endpoint& endpoint, const std::optional<std::string>& default_id) {
  return {.id = endpoint.id, .name = endpoint.name, .default_console = default_id == endpoint.id};
}

}  // namespace

// A state that is not a plain text is reported as "installed_off".
std::string camera_state_of(camhost::Host& host) {
  const json::Value state = camera_device::camera_state(host);
  const json::String* text = state.if_string();
  return text ? std::string(text->view()) : std::string("installed_off");
}

// Without the library state the token store is null, which `signed_in` reads as signed out. The
// camera host is looked up once here and kept by its callback, unlike the player and the mixer.
Parts parts_of(shell::App& app) {
  const auto studio = app.try_state<library::Zovuzo>();
  return Parts{
      .version = app.version(),
      .app_data_dir = [&app] { return app.app_data_dir(); },
      .token_store = studio ? studio->token_store : nullptr,
      .locations = tls::Locations::from_environment(),
      .endpoints = mic_list::platform::endpoints,
      .camera_state = [host = camera_device::host_of(app)] { return camera_state_of(*host); },
      .player = [&app] { return app.try_state<player_engine::Player>(); },
      .mixer = [&app] { return app.try_state<mixer::commands::Mixer>(); },
      .ui = app.state_or_make<support_state::UiState>(),
      .file_locks = app.state_or_make<FileLocks>(),
  };
}

RealHost::RealHost(Parts parts) : parts_(std::move(parts)) {}

AppFacts RealHost::app() {
  const support_state::Ui ui = parts_.ui->now();
  AppFacts facts{.version = parts_.version,
                 .os = std::string(crashlog::kOs),
                 .os_version = ::tls::os_version(),
                 .arch = std::string(crashlog::kArch),
                 .signed_in = signed_in(parts_.token_store.get()),
                 .page = ui.page,
                 .activity = ui.activity,
                 .chat_open = ui.chat_open};
  // With no recorded start the uptime is left unset rather than given as 0.
  if (const auto started = crashlog::started_at()) {
    const auto up = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - *started);
    // Held at 0 before the cast, because a negative count would turn into a huge unsigned one.
    facts.uptime_secs = static_cast<std::uint64_t>(std::max<std::int64_t>(up.count(), 0));
  }
  facts.flags.set("proofBuild", false);
  return facts;
}

TlsFacts RealHost::tls() {
  const ::tls::platform::Probes probes(parts_.locations);
  const auto installed = probes.install();
  // An empty version stands for "not installed"; `tls_view` tells the two apart by that alone.
  return TlsFacts{.version = installed ? installed->version : std::string(),
                  .backups = backup_names(parts_.locations),
                  .settings = ::tls::live_settings(parts_.locations),
                  .running = probes.running()};
}

std::expected<AudioFacts, std::string> RealHost::audio() {
  AudioFacts facts;
  const mic_list::Listing listed = parts_.endpoints ? parts_.endpoints() : mic_list::platform::endpoints();
  if (!listed) {
    // A failed listing is logged and answered with empty lists, not an error, so `audio_list` can
    // still report the studio's chosen microphone.
    base::log_error("mic list failed: " + listed.error());
    return facts;
  }
  for (const mic_list::Endpoint& endpoint : listed->list) facts.inputs.push_back(input(endpoint, listed->default_id));
  return facts;
}

std::string RealHost::camera_state() {
  return parts_.camera_state();
}

std::optional<fs::path> RealHost::log_file() {
  const std::optional<fs::path> folder = crashlog::open_folder();
  // Without a folder there is no path, and `app_log` answers `kUnavailable`.
  if (!folder) return std::nullopt;
  return *folder / "studio.log";
}

std::expected<std::vector<std::string>, std::string> RealHost::camera_names() {
  const std::shared_ptr<player_engine::Player> player = parts_.player();
  // `camera_list` turns this error into the text "unavailable".
  if (!player) return std::unexpected(std::string(kUnavailable));
  return player_engine::camera_names(*player);
}

SetterAnswer RealHost::tls_mic_set(const std::string&) { return unsupported(); }
SetterAnswer RealHost::tls_camera_set() { return unsupported(); }
SetterAnswer RealHost::audio_volume_set(const AudioVolumeSet&) { return unsupported(); }
SetterAnswer RealHost::audio_default_set(const AudioDefaultSet&) { return unsupported(); }
SetterAnswer RealHost::consent_set(Privacy) { return unsupported(); }

std::expected<fs::path, std::string> RealHost::settings_folder() {
  // The callback may be unset, and calling an empty std::function throws.
  if (!parts_.app_data_dir) return std::unexpected(std::string(kUnavailable));
  return parts_.app_data_dir();
}

// The edit must run under the same lock as the owner's own writes, or one of the two could
// overwrite the other's change. A running mixer or player therefore runs it itself; `file_locks`
// serves when that owner is absent, and for the deck file.
void RealHost::edit_file(settings::SettingsFile file, const std::function<void()>& edit) {
  if (file == settings::SettingsFile::Mixer) {
    if (const auto mixer = parts_.mixer()) return mixer->edit_file(edit);
  } else if (file == settings::SettingsFile::Setup) {
    const auto player = parts_.player();
    // A player can be there without its `ctl`; the edit then falls through to the shared lock too.
    if (player && player->shared().ctl) return player->shared().ctl->edit_file(edit);
  }
  parts_.file_locks->edit(file, edit);
}

std::unique_ptr<Executor> executor(shell::App& app) {
  return std::make_unique<Executor>(std::make_unique<RealHost>(parts_of(app)));
}

}  // namespace help_fix::real
