#pragma once
// A headless application for the set-up's host and command tests: its data
// folder, the home folder and LIVE Zovuzo's program folder lie in a temporary
// folder of the test's own, and the set-up state is registered.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "base/files.hpp"
#include "shell/app.hpp"
#include "test_support/eventually.hpp"
#include "test_support/temp_dir.hpp"
#include "tls/commands.hpp"
#include "tls/setup.hpp"

namespace tls::testing {

class StudioApp : public ::testing::Test {
 protected:
  StudioApp() {
    ::setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
    shell::Builder builder;
    builder.manage(setup_);
    shell::Config config;
    config.identifier = "zz-tls-studio";
    auto built = builder.build_headless(config);
    if (!built) throw std::runtime_error(built.error());
    app_ = std::move(*built);
  }
  ~StudioApp() override { stop_setup(*app_); }

  std::filesystem::path resume_file() const { return temp_.path() / "data/zz-tls-studio/tls-setup.json"; }
  std::optional<Resume> saved() const {
    const auto text = base::read_file(resume_file());
    return text ? resume_from_text(*text) : std::nullopt;
  }
  void save(flow::Phase phase, unsigned __int128 started) const {
    std::filesystem::create_directories(resume_file().parent_path());
    std::ofstream(resume_file()) << resume_text(Resume{phase, "1.41.0", std::nullopt, started, "camera"});
  }
  // LIVE Zovuzo nowhere to be found.
  Locations nothing_installed() const { return Locations{temp_.path() / "home", temp_.path() / "absent.app"}; }

  std::optional<flow::Phase> phase() const { return *setup_->phase.lock(); }
  bool reaches(flow::Phase wanted) const {
    return test_support::eventually([&] { return phase() == wanted; });
  }
  bool running() const { return setup_->sender.lock()->has_value(); }
  // The flow thread has ended and cleared its sender.
  bool ended() const {
    return test_support::eventually([&] { return !running(); });
  }

  test_support::TempDir temp_;
  std::shared_ptr<tls::Setup> setup_ = std::make_shared<tls::Setup>();
  std::unique_ptr<shell::App> app_;
};

}  // namespace tls::testing
