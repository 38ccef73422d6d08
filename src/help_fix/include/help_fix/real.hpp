#pragma once
// The fix host of the running studio on Linux: facts from the app's own state,
// LIVE Zovuzo, the sound server and the camera device; the settings files in
// the application data folder, written under their owners' locks. No platform
// setter is available here: each answers "unsupported" and touches nothing.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "help_fix/executor.hpp"
#include "help_fix/host.hpp"
#include "mic_list/endpoint.hpp"
#include "support_state/ui.hpp"
#include "tls/locations.hpp"

namespace token_store {
class TokenStore;
}
namespace camhost {
class Host;
}
namespace mixer::commands {
class Mixer;
}
namespace player_engine {
class Player;
}
namespace shell {
class App;
}

namespace help_fix::real {

// What the host reads, given by the app (`parts_of`) or by a test.
struct Parts {
  std::string version;
  std::function<std::expected<std::filesystem::path, std::string>()> app_data_dir;
  std::shared_ptr<const token_store::TokenStore> token_store;  // none: signed out
  tls::Locations locations;
  // The inputs; may wait on the sound server up to 1.5 s.
  std::function<mic_list::Listing()> endpoints;
  // "on" or "installed_off"; may wait on the camera device up to 5 s. Without
  // a camera device to ask, "installed_off".
  std::function<std::string()> camera_state = [] { return std::string("installed_off"); };
  // The registered owners of the settings files, looked up at each call; none
  // while they are not running.
  std::function<std::shared_ptr<player_engine::Player>()> player = [] { return nullptr; };
  std::function<std::shared_ptr<mixer::commands::Mixer>()> mixer = [] { return nullptr; };
  // Where the streamer is, as the front end last reported it.
  std::shared_ptr<const support_state::UiState> ui = std::make_shared<support_state::UiState>();
  // The locks of the files whose owners are not running.
  std::shared_ptr<FileLocks> file_locks = std::make_shared<FileLocks>();
};

// The running studio's parts: its version, data folder, token store, home
// folder, the sound server, the app's camera host, its player and mixer.
Parts parts_of(shell::App& app);

// The camera device's state on `host`, asked with a 5,000 ms wait.
std::string camera_state_of(camhost::Host& host);

class RealHost final : public Host {
 public:
  explicit RealHost(Parts parts);

  AppFacts app() override;
  TlsFacts tls() override;
  // Never fails: a listing that fails is logged as "mic list failed: …" and
  // gives no inputs.
  std::expected<AudioFacts, std::string> audio() override;
  std::string camera_state() override;
  std::optional<std::filesystem::path> log_file() override;
  std::expected<std::vector<std::string>, std::string> camera_names() override;

  SetterAnswer tls_mic_set(const std::string& id) override;
  SetterAnswer tls_camera_set() override;
  SetterAnswer audio_volume_set(const AudioVolumeSet& change) override;
  SetterAnswer audio_default_set(const AudioDefaultSet& change) override;
  SetterAnswer consent_set(Privacy what) override;

  std::expected<std::filesystem::path, std::string> settings_folder() override;
  // mixer.json under the mixer's lock and setup.json under the camera
  // control's while they run.
  void edit_file(settings::SettingsFile file, const std::function<void()>& edit) override;

 private:
  Parts parts_;
};

// A new session's executor on the running studio.
std::unique_ptr<Executor> executor(shell::App& app);

}  // namespace help_fix::real
