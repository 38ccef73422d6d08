// Whole scene documents: the renderer's built-in scene read from its text,
// and a world's scene holding every element kind, read from text and from a
// parsed value tree, then checked.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/scene.hpp"
#include "json/json.hpp"
#include "scene_roads.hpp"
#include "test_support/test_data.hpp"

namespace {

using core::scene::Pipeline;
using core::scene::Post;
using core::scene::read_scene;
using core::scene::Scene;

// A file that cannot be opened raises nothing here and gives an empty string, so a caller has to
// check for that. Binary mode keeps the bytes as they are on disk, line ends included.
std::string fixture(const std::string& name) {
  std::ifstream in(test_support::test_data() / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(BuiltInScene, ReadsFromItsTextAndPasses) {
  const auto scene = read_scene(
      R"({"name":"nickname","palette":["#000000","#ffffff","#35e0ff","#ff3d9a"],"sky":{"color":0,"color2":0},)"
      R"("post":{"pipeline":"cinematic"}})");
  ASSERT_TRUE(scene) << scene.error().message;
  Scene want;
  want.name = "nickname";
  want.palette = {"#000000", "#ffffff", "#35e0ff", "#ff3d9a"};
  // The optional has to be filled before its fields can be set through `->`. The fields not named
  // here stay at their defaults, which is what the short sky object in the text must give too.
  want.sky = core::visuals::Sky{};
  want.sky->color = 0;
  want.sky->color2 = 0;
  want.post = Post{};
  want.post.pipeline = Pipeline::Cinematic;
  EXPECT_EQ(*scene, want);
  EXPECT_TRUE(scene->validate()) << scene->validate().error();
  EXPECT_TRUE(scene->cinematic());
}

TEST(WorldScene, EveryElementKindReadsAlikeFromTextAndTreeAndPasses) {
  const std::string text = fixture("every_element_scene.json");
  // Stops on a missing fixture here, before it could turn up as a puzzling parse error.
  ASSERT_FALSE(text.empty());
  const auto from_text = read_scene(text);
  ASSERT_TRUE(from_text) << from_text.error().message;
  const auto from_tree = core_test::read_world_scene(text);
  ASSERT_TRUE(from_tree) << from_tree.error().message;
  EXPECT_EQ(*from_text, *from_tree);

  const Scene& scene = *from_text;
  // Together with the index check in the loop this proves that each alternative of the variant
  // occurs exactly once. A new element kind fails here until the fixture gets an entry for it, at
  // the place its tag has in the variant.
  ASSERT_EQ(scene.elements.size(), std::variant_size_v<core::scene::Element>);
  for (std::size_t i = 0; i < scene.elements.size(); ++i) {
    EXPECT_EQ(scene.elements[i].index(), i) << "the fixture lists the kinds in tag order";
    EXPECT_EQ(core::scene::element_type(scene.elements[i]), json::shape<core::scene::Element>.names[i]);
  }
  ASSERT_EQ(scene.subjects.size(), 2u);
  // The face is held as a raw JSON object, so it is compared with a parsed one, `null` entry
  // included.
  const auto face = json::parse(R"({"eyes": null, "wire": {"width": 2}})");
  EXPECT_EQ(scene.subjects[0].face, *face->if_object());
  EXPECT_TRUE(scene.validate()) << scene.validate().error();
}

}  // namespace
