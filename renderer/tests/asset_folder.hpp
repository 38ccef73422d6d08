#pragma once
// A temporary assets folder with its "loops", "shields" and "worlds", removed
// with the fixture.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace renderer::testing {

class AssetFolder {
 public:
  AssetFolder() {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "assets-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* folder : {"loops", "shields", "worlds"}) std::filesystem::create_directory(root_ / folder);
  }
  ~AssetFolder() { std::filesystem::remove_all(root_); }
  AssetFolder(const AssetFolder&) = delete;
  AssetFolder& operator=(const AssetFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }

  // Writes `text` to `relative` under the folder, making the folders on the way.
  std::filesystem::path write(const std::filesystem::path& relative, const std::string& text) const {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The world package `id` with `scene` as its scene.json.
  std::filesystem::path world(const std::string& id, const std::string& scene) const {
    write(std::filesystem::path("worlds") / id / "scene.json", scene);
    return root_ / "worlds" / id;
  }

 private:
  std::filesystem::path root_;
};

// The smallest scene a world can hold: two colours, nothing drawn.
inline const std::string kPlainScene = R"({"name":"plain","palette":["#000000","#ffffff"]})";
// The same on the cinematic path, which can show 3-D text.
inline const std::string kCinematicScene =
    R"({"name":"cine","palette":["#000000","#ffffff"],"post":{"pipeline":"cinematic"}})";

}  // namespace renderer::testing
