#pragma once
// Where LIVE Zovuzo keeps its files, and where it is installed. The home
// folder is read from the environment once, by whoever builds this record,
// and passed down, so that nothing deeper reads the environment and tests can
// use a home and a program of their own.
#include <filesystem>
#include <optional>

namespace tls {

struct Locations {
  // The user's home folder by base's rules (HOME, else the account's home);
  // none when neither gives one.
  std::optional<std::filesystem::path> home;
  // LIVE Zovuzo's program folder: a build setting, never read at run time.
  std::filesystem::path program = default_program();

  // The program folder the build was configured with (an absolute path).
  static std::filesystem::path default_program();

  static Locations from_environment();

  // home/"Library/Application Support/TikTok LIVE Zovuzo/TTStore/services.json";
  // none without a home folder (then there is no settings file).
  std::optional<std::filesystem::path> settings_path() const;
};

}  // namespace tls
