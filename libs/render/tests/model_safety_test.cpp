// Model files a streamer's package could carry that must not crash the
// renderer or read outside the model's folder: looping and very deep node
// graphs, indices out of range, accessors past their buffer, buffers named
// outside the folder and pictures too large to decode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/base64.hpp"
#include "small_values.hpp"
#include "test_support/gltf_file.hpp"
#include "render/detail/models/model_meshes.hpp"
#include "test_support/cost.hpp"
#include "test_support/png_file.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace models = render::models;
using test_support::gltf::Document;

using render_test::kTriangle;
// Mesh 0 reads accessor 0, which is the triangle that the fixture's triangle() adds first. Tests
// join this to their own nodes and must supply the comma between them.
const std::string kMeshes = R"("meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}])";

// triangle() builds a new Document on each call, so a test can add images or accessors to its copy
// without changing later ones.
class ModelSafety : public testing::Test {
 protected:
  Document triangle() const {
    Document doc;
    doc.floats(kTriangle, "VEC3");
    return doc;
  }
  fs::path write(const std::string& name, const std::string& text) {
    test_support::gltf::write(dir.path() / name, text);
    return dir.path() / name;
  }
  test_support::TempDir dir;
};

// A loop is cut where it closes, and the rest of the file still loads. The last case shows that
// the guard applies to each walk from a root, not to the whole document: both nodes load again
// from the second root, giving 4 triangles.
TEST_F(ModelSafety, LoopingNodeGraphsLoadTheirOtherNodes) {
  const struct {
    std::string name;
    std::string nodes;
    std::size_t triangles;
  } cases[] = {
      // Node 0 lists itself; its other child still loads.
      {"own child", R"("scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0, "children": [0, 1]}, {"mesh": 0}])", 2},
      // 0 -> 1 -> 0: each walked once from the root.
      {"two-node loop", R"("scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0, "children": [1]}, {"mesh": 0, "children": [0]}])", 2},
      // Without a scene every node is a root: 0, 0's child 1, then 1 and 1's child 0.
      {"loop without a scene", R"("nodes": [{"mesh": 0, "children": [1]}, {"mesh": 0, "children": [0]}])", 4},
  };
  for (const auto& c : cases) {
    const auto mesh = models::load_model_meshes(write(c.name + ".gltf", triangle().gltf(c.nodes + ", " + kMeshes)), {});
    ASSERT_TRUE(mesh) << c.name << ": " << mesh.error();
    EXPECT_EQ(mesh->indices.size() / 3, c.triangles) << c.name;
  }
}

TEST_F(ModelSafety, AHundredThousandNestedNodesLoad) {
  // A walk that made one nested call for each level could run out of stack at this depth. The JSON
  // itself stays shallow, because nodes refer to their children by index in a flat array.
  constexpr std::size_t kDepth = 100'000;
  std::string nodes;
  for (std::size_t i = 0; i < kDepth; ++i) {
    // Only the first and last nodes carry the mesh, so the result is six vertices however deep the
    // chain is, and the last three depend on every level above them.
    const bool meshed = i == 0 || i == kDepth - 1;
    // Doubled braces are literal ones in fmt. The first node has no comma before it, and the last
    // has no children, which ends the chain.
    nodes += fmt::format(R"({}{{"translation": [0, 0.001, 0]{}{}}})", i ? ", " : "", meshed ? R"(, "mesh": 0)" : "",
                         i + 1 < kDepth ? fmt::format(R"(, "children": [{}])", i + 1) : "");
  }
  const auto mesh = models::load_model_meshes(
      write("deep.gltf", triangle().gltf(R"("scenes": [{"nodes": [0]}], "nodes": [)" + nodes + "], " + kMeshes)), {});
  ASSERT_TRUE(mesh) << mesh.error();
  ASSERT_EQ(mesh->vertices.size(), 6u);
  // Vertex 3 is the deepest copy's first corner, at the mesh origin, so its y is the sum of
  // 100,000 steps of 0.001, or 100. The tolerance leaves room for float rounding over that many
  // additions.
  EXPECT_NEAR(mesh->vertices[3].position[1], 100.0f, 0.05f) << "every level's translation applied";
}

// Each reference from one glTF object to another must be checked against the size of its target
// list, and the message names the owner, the bad index and the count.
TEST_F(ModelSafety, IndicesOutOfRangeAndAccessorsPastTheirBufferAreRefused) {
  const std::string scene = R"("scenes": [{"nodes": [0]}], )";
  const struct {
    std::string name;
    std::string members;
    std::string reason;
  } cases[] = {
      {"child", scene + R"("nodes": [{"mesh": 0, "children": [5]}], )" + kMeshes,
       "node 0: child 5 is not in the document (1 there)"},
      {"scene node", R"("scenes": [{"nodes": [3]}], "nodes": [{"mesh": 0}], )" + kMeshes,
       "scene 0: node 3 is not in the document (1 there)"},
      {"mesh", scene + R"("nodes": [{"mesh": 2}], )" + kMeshes, "node 0: mesh 2 is not in the document (1 there)"},
      {"skin", scene + R"("nodes": [{"mesh": 0, "skin": 1}], "skins": [{"joints": [0]}], )" + kMeshes,
       "node 0: skin 1 is not in the document (1 there)"},
      {"joint", scene + R"("nodes": [{"mesh": 0, "skin": 0}], "skins": [{"joints": [0, 7]}], )" + kMeshes,
       "skin 0: joint 7 is not in the document (1 there)"},
      {"accessor", scene + R"("nodes": [{"mesh": 0}], "meshes": [{"primitives": [{"attributes": {"POSITION": 4}}]}])",
       "mesh 0 primitive 0: POSITION accessor 4 is not in the document (1 there)"},
      {"material", scene + R"("nodes": [{"mesh": 0}], )"
                           R"("meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}])",
       "mesh 0 primitive 0: material 0 is not in the document (0 there)"},
  };
  // The whole message is compared, so a change to the loader's wording has to be made here as
  // well.
  for (const auto& c : cases) {
    const fs::path file = write(c.name + ".gltf", triangle().gltf(c.members));
    const auto mesh = models::load_model_meshes(file, {});
    ASSERT_FALSE(mesh) << c.name;
    EXPECT_EQ(mesh.error(), file.string() + ": " + c.reason) << c.name;
  }

  // A view reaching past the end of its buffer.
  const fs::path view_past = write(
      "view.gltf", R"({"asset": {"version": "2.0"}, )" + scene +
                       R"("nodes": [{"mesh": 0}], )" + kMeshes + R"(, "buffers": [{"byteLength": 36, "uri": ")" +
                       "data:application/octet-stream;base64," + base::base64_encode(triangle().buffer()) +
                       R"("}], "bufferViews": [{"buffer": 0, "byteOffset": 24, "byteLength": 36}],)"
                       R"( "accessors": [{"bufferView": 0, "componentType": 5126, "count": 1, "type": "VEC3"}]})");
  // The view covers bytes 24 to 60 of a 36-byte buffer. The accessor needs only 12 bytes, 24 to
  // 36, which do exist, so it is the view's own range that is refused. The document is put
  // together by hand to let the view disagree with its buffer.
  const auto refused = models::load_model_meshes(view_past, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), view_past.string() + ": buffer view 0: 36 bytes at 24 lie outside buffer 0 (36 bytes)");

  // Four positions from a view of three.
  Document past = triangle();
  // This becomes accessor 1 and shares view 0 with the triangle. Component type 5126 is a 4-byte
  // float, so four VEC3 elements need 48 bytes while the view has 36.
  past.raw_accessor(R"({"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3"})");
  const fs::path file = write(
      "past.gltf", past.gltf(scene + R"("nodes": [{"mesh": 0}], "meshes": [{"primitives": [{"attributes": {"POSITION": 1}}]}])"));
  const auto mesh = models::load_model_meshes(file, {});
  ASSERT_FALSE(mesh);
  EXPECT_EQ(mesh.error(),
            file.string() + ": accessor 1: 4 elements of 12 bytes at 0 lie outside buffer view 0 (36 bytes)");
}

TEST_F(ModelSafety, BuffersNamedOutsideTheModelsFolderAreRefused) {
  const Document doc = triangle();
  // The outside file holds a valid buffer, so a loader that followed the name would succeed and
  // the test would fail.
  test_support::gltf::write(dir.path() / "outside.bin", doc.buffer());
  fs::create_directories(dir.path() / "model");
  // The link's own name lies inside the folder and only its target does not, so comparing the uri
  // text is not enough: the path has to be resolved first.
  fs::create_symlink(dir.path() / "outside.bin", dir.path() / "model" / "link.bin");
  const std::string members = R"("scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}], )" + kMeshes;
  // An absolute path is looked up beneath the folder, where it is not.
  const struct {
    std::string uri, reason;
  } cases[] = {
      {"../outside.bin", "refused a file outside the model's folder"},
      {(dir.path() / "outside.bin").string(), "File not found"},
      {"link.bin", "refused a file outside the model's folder"},
  };
  for (const auto& c : cases) {
    const fs::path file = write("model/m.gltf", doc.json(members, &c.uri));
    const auto mesh = models::load_model_meshes(file, {});
    ASSERT_FALSE(mesh) << c.uri;
    // Only the start of the message and the reason are checked; the text between them is left
    // open.
    EXPECT_TRUE(mesh.error().starts_with(file.string() + ": ")) << mesh.error();
    EXPECT_NE(mesh.error().find(c.reason), std::string::npos) << mesh.error();
  }
}

// No material uses the image, yet its size alone is enough to refuse the whole file.
TEST_F(ModelSafety, APictureClaimingTenBillionPixelsIsRefusedBeforeDecoding) {
  Document doc = triangle();
  doc.image(test_support::png_claiming(100'000, 100'000));
  // The fixture's write takes text only, so this creates an empty file to get the path, and the
  // next line replaces it with the binary document.
  const fs::path file = write("huge.glb", std::string());
  test_support::gltf::write(file, doc.glb(R"("scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}], )" + kMeshes));
  std::string error;
  // The mesh lives only inside the lambda, so its outcome is copied to error for checking
  // afterwards. A load that succeeds stores "loaded", which then shows up in the failed
  // comparison.
  const auto cost = test_support::cost_of([&] {
    const auto mesh = models::load_model_meshes(file, {});
    error = mesh ? "loaded" : mesh.error();
  });
  EXPECT_EQ(error, file.string() + ": image 0: texture 100000 x 100000 is larger than 4096 x 4096");
  // At four bytes a pixel the decoded picture would take 40 GB. Staying under 64 MiB of growth
  // shows that the size was read from the header before any pixel memory was set aside.
  EXPECT_LT(cost.peak_growth_bytes, 64ull << 20);
}

}  // namespace
