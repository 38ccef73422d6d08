#pragma once
// A headless application whose data folder lies in a fresh folder of the
// test, with the store switched to the guest file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "json/read.hpp"
#include "scenes/scene.hpp"
#include "scenes/store.hpp"
#include "shell/app.hpp"
#include "test_support/temp_dir.hpp"

namespace scenes_test {

class StudioData : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
    shell::Config config;
    config.identifier = "zz-scenes";
    auto built = shell::Builder().build_headless(config);
    ASSERT_TRUE(built) << built.error();
    app_ = std::move(*built);
    scenes::sign_out(*app_);
  }

  shell::App& app() { return *app_; }
  std::filesystem::path data_dir() const { return temp_.path() / "data" / "zz-scenes"; }
  std::filesystem::path guest_file() const { return data_dir() / "scenes" / "guest.json"; }
  const test_support::TempDir& temp() const { return temp_; }

 private:
  test_support::TempDir temp_;
  std::unique_ptr<shell::App> app_;
};

// A list read from JSON text, as a page or a file gives it.
inline scenes::SceneList list_of(std::string_view text) {
  auto list = json::read<scenes::SceneList>(text);
  EXPECT_TRUE(list) << list.error().message;
  return list ? std::move(*list) : scenes::SceneList{};
}

}  // namespace scenes_test
