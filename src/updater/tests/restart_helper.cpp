// A stand-in for the studio on the real restart road. It logs the "which" file
// of the install it runs from; the old install then swaps the new one in (as
// an update does) and asks the shell to restart, which must start the program
// at the same path, so the new one.
//
// restart_helper LOG FRESH_INSTALL
#include <fstream>
#include <iostream>

#include "shell/app.hpp"
#include "shell/paths.hpp"
#include "updater/install_folder.hpp"

namespace {
shell::Config headless_config() {
  shell::Config config;
  config.identifier = "zz-restart-helper";
  return config;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const auto executable = shell::paths::current_executable();
  if (!executable) return 3;
  const auto install = executable->parent_path().parent_path();
  std::string which;
  std::ifstream(install / "which") >> which;
  std::ofstream(argv[1], std::ios::app) << which << "\n";
  if (which != "old") return 0;

  shell::Builder builder;
  auto app = builder.build_headless(headless_config());
  if (!app) return 4;
  return (*app)->run([fresh = std::string(argv[2]), install](shell::App& running, const shell::RunEvent& event) {
    if (!std::holds_alternative<shell::run_event::Ready>(event)) return;
    if (auto swapped = updater::swap_in(fresh, install); !swapped) {
      std::cerr << swapped.error() << "\n";
      running.exit(5);
      return;
    }
    running.restart();
  });
}
