#pragma once
// A stage opened on a fresh data folder, and the small readers its tests share.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/files.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "stage/stage.hpp"
#include "test_support/temp_dir.hpp"

namespace stage {

class StageTest : public ::testing::Test {
 protected:
  std::filesystem::path path(const std::string& name) const { return dir / name; }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

  std::shared_ptr<Stage> open() const { return Stage::open(dir.path()); }

  // "stage.json" as it is on disk, or nothing.
  std::optional<std::string> stored() const { return base::read_file(path("stage.json")); }

  static json::Value parse(std::string_view text) {
    auto value = json::parse(text);
    EXPECT_TRUE(value) << text;
    return value ? std::move(*value) : json::Value{};
  }

  // A stored record of the default settings with `rest` after "settings".
  static std::string record(const std::string& rest) {
    return R"({"settings":)" + json::to_text(default_settings()) + rest + "}";
  }

  test_support::TempDir dir;
};

}  // namespace stage
