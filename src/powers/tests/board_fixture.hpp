#pragma once
// A power board on fake links, with a clips folder of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "powers/testing/fake_links.hpp"
#include "json/parse.hpp"
#include "powers/board.hpp"
#include "test_support/temp_dir.hpp"

namespace powers::testing {

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override { links->clips = dir.path() / "clips"; }

  // Stores a power list, as JSON text, in the fake stage document.
  void store(std::string_view list) {
    const auto value = json::parse(list);
    ASSERT_TRUE(value && value->is_array()) << list;
    links->stored = *value->if_array();
  }
  std::filesystem::path cache_clip(const std::string& id, std::string_view bytes = "clip") {
    std::filesystem::create_directories(*links->clips);
    const auto file = *links->clips / (id + ".mp4");
    std::ofstream(file) << bytes;
    return file;
  }
  std::string clip_path(const std::string& id) const { return (*links->clips / (id + ".mp4")).string(); }
  std::vector<std::string> states() const { return links->sent("power://state"); }

  test_support::TempDir dir;
  std::shared_ptr<FakeLinks> links = std::make_shared<FakeLinks>();
  board::State state{links};
};

}  // namespace powers::testing
