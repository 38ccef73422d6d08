// Model files a world package could carry to end the stage renderer or make
// it take gigabytes: each is refused with a message naming the file, within
// a stated bound on time and on the growth of the process's peak memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "piece_files.hpp"
#include "render/detail/gear/model.hpp"
#include "render/detail/gear/piece_mesh.hpp"
#include "render/detail/models/model_meshes.hpp"
#include "test_support/cost.hpp"
#include "test_support/gltf_file.hpp"
#include "test_support/png_file.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace gear = render::gear;
using Bytes = std::vector<std::uint8_t>;

// Writes small GLB and glTF files into a temporary folder and loads each through three entry
// points: the gear piece mesh, the gear model and the model meshes. A well-formed file built by
// the same helper is loaded first, which shows that the later refusals come from the altered part
// and not from the helper's JSON. The refusal table compares the error text and measures each
// load, and the last test counts pixels over a whole model.
constexpr auto kTimeBound = std::chrono::seconds(3);
// 64 MiB. The 30000 x 30000 picture below would take 3.6 GB as RGBA, so a loader that allocated
// from the claimed size before checking it would go far past this.
constexpr std::uint64_t kMemoryBound = 64ull << 20;

// A one-triangle GLB whose `images` images all are `picture`, kept in the
// binary chunk after the triangle; `view_length` overrides the picture's view.
Bytes glb_with_pictures(const Bytes& picture, int images = 1, std::optional<std::size_t> view_length = {}) {
  // Nine floats are 36 bytes, the length of view 0 and the offset of view 1 written into the JSON
  // below; a change to the triangle must change both.
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  Bytes bin(sizeof positions);
  std::memcpy(bin.data(), positions, sizeof positions);
  bin.insert(bin.end(), picture.begin(), picture.end());
  std::string image_list;
  // Each image names the same view, so five images add no picture bytes to the file. The doubled
  // braces are fmt's escape for one brace.
  for (int i = 0; i < images; ++i) image_list += fmt::format(R"({}{{"bufferView": 1, "mimeType": "image/png"}})", i ? ", " : "");
  // The buffer's length is the true one even when `view_length` is given, so an overlong view
  // disagrees with its buffer and nothing else.
  const std::string json = fmt::format(
      R"({{"asset": {{"version": "2.0"}}, "scene": 0, "scenes": [{{"nodes": [0]}}], "nodes": [{{"mesh": 0}}],)"
      R"( "meshes": [{{"primitives": [{{"attributes": {{"POSITION": 0}}}}]}}], "images": [{}],)"
      R"( "buffers": [{{"byteLength": {}}}], "bufferViews": [{{"buffer": 0, "byteLength": 36}},)"
      R"( {{"buffer": 0, "byteOffset": 36, "byteLength": {}}}], "accessors": [{{"bufferView": 0,)"
      R"( "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]}}]}})",
      image_list, bin.size(), view_length.value_or(picture.size()));
  return test_support::gltf::glb_file(json, bin);
}

class HostileModels : public testing::Test {
 protected:
  // The returned path is also the prefix expected in front of each error message.
  fs::path write(const std::string& name, const Bytes& bytes) {
    piece_files::write(dir.path() / name, std::string(bytes.begin(), bytes.end()));
    return dir.path() / name;
  }
  test_support::TempDir dir;
};

TEST_F(HostileModels, AValidGlbWithAPictureLoads) {
  const fs::path file = write("ok.glb", glb_with_pictures(piece_files::grey_png(1080, 1921)));
  const auto mesh = gear::load_gear_piece_mesh(file, {{0, 0, 0}, 1.0f}, {});
  ASSERT_TRUE(mesh) << mesh.error();
  ASSERT_EQ(mesh->images.size(), 1u);
  EXPECT_EQ(mesh->images[0].width, 1080u);
  EXPECT_EQ(mesh->images[0].height, 1921u);
  // Index 8298719 is the alpha of the last pixel, so this checks both the opaque fill and that the
  // pixels reach the last row.
  EXPECT_EQ(mesh->images[0].rgba[4 * 1080 * 1921 - 1], 255) << "grey widened to RGBA";
  EXPECT_TRUE(gear::load_gear_model(file, {}, {}));
  EXPECT_TRUE(render::models::load_model_meshes(file, {}));
}

TEST_F(HostileModels, EachIsRefusedWithItsReasonAndAtBoundedCost) {
  struct Case {
    std::string name;
    Bytes bytes;
    // Left empty where the wording is not pinned; the check then asks for the path prefix with
    // some text after it.
    std::string reason;  // what follows "{path}: "
  };
  const std::string glb_json = R"({"asset": {"version": "2.0"}})";
  Bytes cut_short = test_support::gltf::glb_file(glb_json, {});
  // A GLB has a 12-byte header and an 8-byte chunk header, so 24 bytes keep four bytes of the JSON
  // while the stored lengths still promise all of it.
  cut_short.resize(24);
  // The 4097 x 1 picture has few pixels, so it is refused for its side and not its area. The last
  // case claims a 1 MiB view over a buffer of 36 bytes plus a tiny PNG.
  const std::vector<Case> cases{
      {"empty.glb", {}, "empty file"},
      {"empty.gltf", {}, "empty file"},
      {"short.glb", {'g', 'l', 'T', 'F', 2, 0}, "6 bytes is too short for a GLB file"},
      {"cut.glb", cut_short, ""},
      {"garbage.glb", Bytes(64, 0xC9), ""},
      {"broken.gltf", {'{', '"', 'a'}, ""},
      {"bomb.glb", glb_with_pictures(test_support::png_claiming(30000, 30000)),
       "image 0: texture 30000 x 30000 is larger than 4096 x 4096"},
      {"wide.glb", glb_with_pictures(test_support::png_claiming(4097, 1)),
       "image 0: texture 4097 x 1 is larger than 4096 x 4096"},
      {"bmp.glb", glb_with_pictures({'B', 'M', 0, 0, 0, 0}), "image 0: not a PNG or JPEG picture"},
      {"past.glb", glb_with_pictures(piece_files::grey_png(2, 2), 1, 1u << 20),
       "image 0: buffer view past its buffer"},
  };
  for (const Case& c : cases) {
    const fs::path file = write(c.name, c.bytes);
    // A load that succeeds returns "loaded", which matches no expected message, so a wrongly
    // accepted file fails the comparison below.
    for (const auto& load : std::vector<std::function<std::string()>>{
             [&] {
               const auto mesh = gear::load_gear_piece_mesh(file, {{0, 0, 0}, 1.0f}, {});
               return mesh ? std::string("loaded") : mesh.error();
             },
             [&] {
               const auto model = gear::load_gear_model(file, {}, {});
               return model ? std::string("loaded") : model.error();
             },
             [&] {
               const auto mesh = render::models::load_model_meshes(file, {});
               return mesh ? std::string("loaded") : mesh.error();
             }}) {
      std::string error;
      // The message is kept outside the measured call, so it can be compared after the measuring
      // ends.
      const auto cost = test_support::cost_of([&] { error = load(); });
      if (c.reason.empty())
        EXPECT_TRUE(error.starts_with(file.string() + ": ") && error != file.string() + ": ") << error;
      else
        EXPECT_EQ(error, file.string() + ": " + c.reason);
      EXPECT_LT(cost.time, kTimeBound) << c.name;
      EXPECT_LT(cost.peak_growth_bytes, kMemoryBound) << c.name;
    }
  }
}

TEST_F(HostileModels, AModelsTexturesTogetherHaveOneBudget) {
  // Four largest textures fit; a fifth of them is one too many.
  const Bytes largest = piece_files::grey_png(4096, 4096);
  // 4 x 4096 x 4096 is 67108864 pixels, exactly the budget, so the limit itself is allowed.
  EXPECT_TRUE(gear::load_gear_model(write("four.glb", glb_with_pictures(largest, 4)), {}, {}));
  // The five images share one stored picture, yet each counts towards the budget. Images are
  // numbered from 0, so the one refused is image 4.
  const fs::path five = write("five.glb", glb_with_pictures(largest, 5));
  const auto model = gear::load_gear_model(five, {}, {});
  ASSERT_FALSE(model);
  EXPECT_EQ(model.error(), five.string() + ": image 4: the model's textures hold more than 67108864 pixels");
}

}  // namespace
