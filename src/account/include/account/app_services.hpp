#pragma once
// The account's services as the running studio gives them.
#include <expected>
#include <filesystem>
#include <memory>

#include "account/services.hpp"
#include "library/library.hpp"

namespace shell {
class App;
}

namespace account {

// Shows, un-minimises and focuses the window "main", ignoring a failure of
// each; nothing when there is no such window. A TikTok sign-in that comes
// back and a second start of the studio both bring the studio forward.
void raise_main(shell::App& app);

class AppServices : public Services {
 public:
  AppServices(shell::App& app, std::shared_ptr<library::Zovuzo> studio)
      : app_(app), studio_(std::move(studio)) {}

  void stagelink_follow(const AccountStatus& state) override;
  void scenes_follow(const AccountStatus& state) override;
  void show_out_allow(bool allowed) override;
  void show_out_sync() override;
  void help_end(std::string_view reason) override;
  void follow_remote(bool on) override;
  void scenes_sign_out() override;
  void stage_reset() override;
  void forget_battles() override;
  void forget_admin() override;
  std::expected<void, std::string> open_in_browser(const std::string& url) override;
  void raise_main() override;

 private:
  shell::App& app_;
  std::shared_ptr<library::Zovuzo> studio_;
};

}  // namespace account
