// Files a world package names, as every reader of them meets them: a name
// that leads out of the package (absolute, a ".." step, a symbolic link) is
// refused with its reason before anything is opened; a named pipe where a
// file belongs is refused at once, with no writer; and memory that runs out
// while a model is read fails that model with the system's text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "clip/reader.hpp"
#include "render/detail/cine/dancers/character_files.hpp"
#include "render/detail/cine/vfx/atlas.hpp"
#include "render/detail/file_bytes.hpp"
#include "render/detail/intro/points.hpp"
#include "render/detail/model_key.hpp"
#include "render/detail/models/gltf_open.hpp"
#include "render/detail/stays_inside.hpp"
#include "render/detail/wire/cage.hpp"
#include "test_support/gltf_file.hpp"
#include "test_support/largest_allocation.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

template <typename T>
std::string refusal_of(const std::expected<T, std::string>& read) {
  return read ? "read" : read.error();
}

// A package folder with one file of its own, beside a private file and a
// link from inside the package to it.
struct Package {
  test_support::TempDir top;
  fs::path folder = top / "world";
  fs::path secret = top / "private.glb";
  Package() {
    fs::create_directories(folder / "kit");
    std::ofstream(secret) << "private";
    fs::create_symlink(secret, folder / "kit" / "link.glb");
  }
};

TEST(PackageFiles, EveryNameLeadingOutIsRefusedWithItsReason) {
  Package package;
  const fs::path& dir = package.folder;
  struct Reader {
    const char* name;
    std::function<std::string(const std::string&)> read;  // the refusal for a named file
    std::string before;                                    // what comes before the name in it
  };
  const auto model_named = [&](auto set) {
    return [&dir, set](const std::string& name) {
      core::scene::Model model;
      model.src = "head.glb";
      set(model, name);
      return refusal_of(render::model_files_inside(dir, model));
    };
  };
  const Reader readers[] = {
      {"a gear manifest", [&](const std::string& n) { return refusal_of(render::read_face_gear(dir, {.manifest = n})); },
       "gear.manifest "},
      // HDR skies, effect pictures, the cinematic models and clips.
      {"a scene file", [&](const std::string& n) { return refusal_of(render::scene_file(dir, n)); }, ""},
      {"a model", model_named([](core::scene::Model& m, const std::string& n) { m.src = n; }), ""},
      {"a motion", model_named([](core::scene::Model& m, const std::string& n) { m.motion = n; }), ""},
      {"a motion skeleton", model_named([](core::scene::Model& m, const std::string& n) { m.motion_skel = n; }), ""},
  };
  struct Name {
    std::string name;
    std::string reason;
  };
  const Name names[] = {{package.secret.string(), "an absolute path"},
                        {"../private.glb", "a \"..\" step"},
                        {"kit/../../private.glb", "a \"..\" step"},
                        {"kit/link.glb", "leads outside its folder"}};
  for (const Reader& reader : readers) {
    for (const Name& name : names) {
      SCOPED_TRACE(std::string(reader.name) + " " + name.name);
      const std::string seen = reader.read(name.name);
      // A scene file's refusal is the reason alone; the others name the file.
      EXPECT_EQ(seen, std::string(reader.name) == "a scene file" ? name.reason
                                                                 : reader.before + name.name + ": " + name.reason);
    }
  }
  // Paths already joined to the package (gear and element pieces, points files).
  EXPECT_TRUE(render::stays_inside(dir, dir / "kit" / "piece.glb"));
  for (const fs::path& joined : {package.secret, dir / ".." / "private.glb", dir / "kit" / "link.glb"}) {
    EXPECT_FALSE(render::stays_inside(dir, joined)) << joined;
  }
}

TEST(PackageFiles, APipeWhereAFileBelongsIsRefusedAtOnce) {
  test_support::TempDir dir;
  const auto at = [&](const char* name) { return (dir / name).string(); };
  struct Row {
    const char* name;
    std::function<std::string(const fs::path&)> read;
    std::string error;
  };
  const std::vector<Row> rows = {
      {"hero.gkch", [](const fs::path& p) { return refusal_of(render::cine::dancers::read_character(p)); },
       at("hero.gkch") + ": not a regular file"},
      {"walk.gkan", [](const fs::path& p) { return refusal_of(render::cine::dancers::read_clip(p)); },
       at("walk.gkan") + ": not a regular file"},
      {"dance-app.gkdl", [](const fs::path& p) { return refusal_of(render::cine::dancers::read_dance_pack(p)); },
       at("dance-app.gkdl") + ": not a regular file"},
      {"cage.obj",
       [](const fs::path& p) {
         return refusal_of(render::wire::load_wire_cage(p, [](const fs::path&) -> std::expected<render::models::MeshData, std::string> {
           return std::unexpected("no model");
         }));
       },
       at("cage.obj") + ": not a regular file"},
      {"points.bin", [](const fs::path& p) { return refusal_of(render::intro::points_of(p, 8192)); },
       at("points.bin") + ": not a regular file"},
      {"gear.json", [&](const fs::path&) { return refusal_of(render::read_face_gear(dir.path(), {.manifest = "gear.json"})); },
       at("gear.json") + ": not a regular file"},
      {"glow.png",
       [](const fs::path& p) {
         const auto picture = render::cine::vfx::load_rgba_frame(p, [](std::uint32_t, std::uint32_t) { return std::nullopt; });
         return picture ? "read" : picture.error();
       },
       "vfx " + at("glow.png") + ": not a regular file"},
      {"model.glb", [](const fs::path& p) { return refusal_of(render::models::open_gltf(p)); }, "not a regular file"},
      {"clip.showclip", [](const fs::path& p) { return refusal_of(clip::ClipReader::open(p)); },
       at("clip.showclip") + ": not a regular file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(::mkfifo((dir / row.name).c_str(), 0600), 0);
    EXPECT_EQ(row.read(dir / row.name), row.error);
  }
}

// A model of about 600 KB in its binary chunk: with less memory than its
// file holds, the model fails with the system's text.
TEST(PackageFiles, AModelThatCannotBeHeldFailsWithTheSystemsText) {
  test_support::TempDir dir;
  test_support::gltf::Document doc;
  const std::vector<float> positions(150'000, 0.5f);
  const int accessor = doc.floats(positions, "VEC3");
  const std::string members = R"("meshes": [{"primitives": [{"attributes": {"POSITION": )" + std::to_string(accessor) +
                              R"(}}]}], "nodes": [{"mesh": 0}], "scenes": [{"nodes": [0]}], "scene": 0)";
  test_support::gltf::write(dir / "model.glb", doc.glb(members));
  ASSERT_TRUE(render::models::open_gltf(dir / "model.glb")) << "the model itself is sound";
  const test_support::AllocationLimit limit(256 << 10);
  EXPECT_EQ(refusal_of(render::models::open_gltf(dir / "model.glb")), std::strerror(ENOMEM));
}

}  // namespace
