// Character clips retargeted onto a skinned glTF model: the checks and
// their messages, the bone map, the keys and their signs, replacing a clip
// of the same name, rest directions and side axes, and the model key's
// "#motion=" path through the loader.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "character/clip.hpp"
#include "character/format.hpp"
#include "character/skin.hpp"
#include "character/testing/character_writer.hpp"
#include "character/testing/clip_writer.hpp"
#include "render/detail/anim/bones.hpp"
#include "render/detail/anim/motion.hpp"
#include "render/detail/models/model_load.hpp"
#include "render/detail/models/model_meshes.hpp"
#include "test_support/gltf_file.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace anim = render::anim;
namespace ct = character::testing;
namespace fs = std::filesystem;
namespace math = render::frame::math;
using AnimVec3 = anim::Vec3;

// Heads are positions in the character's own space, not offsets from the parent, unlike the
// translations of ModelNode. The parent is an index into the same list, and 0xFFFF marks the root.
struct SourceBone {
  std::string name;
  std::uint16_t parent;
  std::array<float, 3> head;
};

// A standing character, its pelvis one metre up, arms held out sideways.
std::vector<SourceBone> character_bones() {
  // The order matters: the tests address bones by index, 1 for the pelvis and 4 for neck_01, and
  // clips carry one rotation per bone in this order. There are 18 bones, of which all but the root
  // have a counterpart among the model's joints.
  return {{"root", 0xFFFF, {0, 0, 0}},          {"pelvis", 0, {0, 1, 0}},
          {"spine", 1, {0, 1.1f, 0}},           {"spine_01", 2, {0, 1.3f, 0}},
          {"neck_01", 3, {0, 1.5f, 0}},         {"head", 4, {0, 1.6f, 0}},
          {"thigh_l", 1, {0.1f, 0.95f, 0}},     {"calf_l", 6, {0.1f, 0.5f, 0}},
          {"foot_l", 7, {0.1f, 0.05f, 0.05f}},  {"thigh_r", 1, {-0.1f, 0.95f, 0}},
          {"calf_r", 9, {-0.1f, 0.5f, 0}},      {"foot_r", 10, {-0.1f, 0.05f, 0.05f}},
          {"upperarm_l", 3, {0.2f, 1.45f, 0}},  {"lowerarm_l", 12, {0.5f, 1.45f, 0}},
          {"hand_l", 13, {0.75f, 1.45f, 0}},    {"upperarm_r", 3, {-0.2f, 1.45f, 0}},
          {"lowerarm_r", 15, {-0.5f, 1.45f, 0}}, {"hand_r", 16, {-0.75f, 1.45f, 0}}};
}

// The turn given to spine_01 is 30 degrees about +X (sin 15° = 0.2588, cos 15° = 0.9659). With
// every rest rotation at identity, a retargeter that ignored rest frames would pass unnoticed.
ct::Bytes character_bytes(const std::vector<SourceBone>& bones) {
  ct::CharacterSource source;
  source.points = {ct::PointRecord{}};
  for (const SourceBone& b : bones) {
    // spine_01 is turned at rest: its clip rotations apply in that frame.
    const std::array<float, 4> rotation =
        b.name == "spine_01" ? std::array<float, 4>{0.25881904f, 0, 0, 0.9659258f} : std::array<float, 4>{0, 0, 0, 1};
    source.bones.push_back({b.name, b.parent, b.head, rotation, 0.1f});
  }
  return ct::character_file(source).bytes();
}

// `frames` frames turning every bone a little more each frame, the root
// swaying sideways.
ct::ClipFile clip_of(std::size_t bones, std::uint32_t frames, float turn = 0.1f) {
  // Frame 0 has angle 0 for every bone and no sway, so it is the rest pose whatever the turn. A
  // turn of 0 keeps all rotations at identity, but the root still sways in later frames.
  ct::ClipFile clip;
  clip.bones = static_cast<std::uint16_t>(bones);
  clip.name = "dance";
  for (std::uint32_t f = 0; f < frames; ++f) {
    ct::ClipFrame frame;
    frame.root = {0.05f * std::sin(static_cast<float>(f)), 0, 0};
    for (std::size_t b = 0; b < bones; ++b) {
      // The speed cycles through one, two and three times the turn by bone index: bone 2 at frame
      // 3 with a turn of 0.1 stands at 0.1 * 3 * 3 = 0.9 rad. Neighbouring bones therefore differ,
      // and a mix-up of indices changes the pose.
      const float a = turn * static_cast<float>(f) * static_cast<float>(1 + b % 3);
      const auto axis = b % 2 ? std::array<float, 3>{1, 0, 0} : std::array<float, 3>{0, 0.6f, 0.8f};
      // Both axes have length 1, so the quaternion's components stay within -1 to 1 and the scaled
      // value fits 16 bits, at most 32767 either way.
      const auto q = [](float v) { return static_cast<std::int16_t>(std::lround(v * 32767)); };
      frame.rotations.push_back({q(axis[0] * std::sin(a / 2)), q(axis[1] * std::sin(a / 2)),
                                 q(axis[2] * std::sin(a / 2)), q(std::cos(a / 2))});
    }
    clip.frames.push_back(std::move(frame));
  }
  return clip;
}

// The translation is relative to the parent node, and the parent is an index into the same list.
// With joint false the node stays in the hierarchy but is left out of the skin's joint list.
struct ModelNode {
  std::string name;
  int parent;  // -1: under the armature node
  AnimVec3 translation;
  bool joint = true;
};

// The model: twice the character's size, arms hanging down, its pelvis
// turned a quarter about +Y; "spine_02" stands in for the character's
// "spine", and a plain node named "spine" is no joint.
std::vector<ModelNode> model_nodes() {
  // The pelvis must stay first, because model_gltf turns the node at index 0. Child translations
  // are in that turned frame: thigh_l at (0.2, -0.1, 0) ends up at (0, 1.9, -0.2) in the world, so
  // the hips lie along z while the character's lie along x. Tests also edit entries 1, 2, 5 and 8
  // by index.
  return {{"pelvis", -1, {0, 2, 0}},           {"spine_02", 0, {0, 0.2f, 0}},
          {"spine_01", 1, {0, 0.4f, 0.05f}},   {"neck_01", 2, {0, 0.4f, 0}},
          {"head", 3, {0, 0.2f, 0}},           {"thigh_l", 0, {0.2f, -0.1f, 0}},
          {"calf_l", 5, {0, -0.9f, 0}},        {"foot_l", 6, {0, -0.9f, 0.1f}},
          {"thigh_r", 0, {-0.2f, -0.1f, 0}},    {"calf_r", 8, {0, -0.9f, 0}},
          {"foot_r", 9, {0, -0.9f, 0.1f}},     {"upperarm_l", 2, {0.4f, 0.3f, 0}},
          {"lowerarm_l", 11, {0.1f, -0.6f, 0}}, {"hand_l", 12, {0, -0.5f, 0}},
          {"upperarm_r", 2, {-0.4f, 0.3f, 0}}, {"lowerarm_r", 14, {-0.1f, -0.6f, 0}},
          {"hand_r", 15, {0, -0.5f, 0}},       {"spine", -1, {0, 2.2f, 0}, false}};
}

// The glTF text: node 0 is the armature, model node i is node i + 1, and the
// last node holds the skinned mesh.
std::string model_gltf(const std::vector<ModelNode>& nodes, const std::vector<std::string>& dropped_joints = {}) {
  test_support::gltf::Document doc;
  // One triangle, just enough for a skinned mesh: every vertex has full weight on joint slot 0,
  // the first entry of the skin's joint list.
  const std::vector<float> positions{0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::vector<std::uint16_t> joints(12, 0);
  const std::vector<float> weights{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const int p = doc.floats(positions, "VEC3"), j = doc.u16s(joints, "VEC4"), w = doc.floats(weights, "VEC4");
  // Slot 0 collects the armature's children and slot i + 1 those of model node i. The same shift
  // by one turns a parent of -1 into slot 0 and gives the glTF node index.
  std::vector<std::vector<int>> children(nodes.size() + 1);
  std::vector<int> skin_joints;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    children[static_cast<std::size_t>(nodes[i].parent + 1)].push_back(static_cast<int>(i + 1));
    // A dropped joint keeps its node and its children, so the world positions are the same and
    // just the skin's list gets shorter. That lets a test lower the number of matching bones
    // without changing the pose.
    if (nodes[i].joint && std::ranges::find(dropped_joints, nodes[i].name) == dropped_joints.end())
      skin_joints.push_back(static_cast<int>(i + 1));
  }
  std::string text = R"("nodes": [{"name": "Armature", "children": [)" + fmt::format("{}", fmt::join(children[0], ", ")) + "]}";
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const AnimVec3 t = nodes[i].translation;
    // The pelvis is turned a quarter about +Y at rest.
    const std::string rotation = i == 0 ? R"(, "rotation": [0, 0.70710677, 0, 0.70710677])" : "";
    text += fmt::format(R"(, {{"name": "{}", "translation": [{}, {}, {}]{}, "children": [{}]}})", nodes[i].name, t.x,
                        t.y, t.z, rotation, fmt::join(children[i + 1], ", "));
  }
  text += R"(, {"name": "body", "mesh": 0, "skin": 0}])";
  // The mesh node follows the armature and all model nodes: with the default 18 nodes it has index
  // 19. It is a second scene root, outside the armature.
  text += fmt::format(R"(, "scenes": [{{"nodes": [0, {}]}}], "meshes": [{{"primitives": [{{"attributes": )"
                      R"({{"POSITION": {}, "JOINTS_0": {}, "WEIGHTS_0": {}}}}}]}}], "skins": [{{"joints": [{}]}}])",
                      nodes.size() + 1, p, j, w, fmt::join(skin_joints, ", "));
  return doc.gltf(text);
}

void write_bytes(const fs::path& path, const ct::Bytes& bytes) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // the loader can read it right after.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Searches all nodes, joints or not, and returns the first of that name. Callers that dereference
// the result rely on the name being in model_nodes().
std::optional<std::size_t> node_named(const anim::Skeleton& s, std::string_view name) {
  const auto found = std::ranges::find(s.names, name);
  return found == s.names.end() ? std::nullopt : std::optional(static_cast<std::size_t>(found - s.names.begin()));
}

// Builds the three inputs of a retarget as real files, so the tests go through the same readers as
// a loaded model. A helper called again with the same file name replaces the earlier file, so a
// test that needs two clips or characters at once must name them apart.
class Retargeting : public testing::Test {
 protected:
  // Writes the model, character and clip files and loads the model.
  render::models::MeshData model(const std::vector<std::string>& dropped_joints = {},
                                 std::vector<ModelNode> nodes = model_nodes()) {
    test_support::gltf::write(dir.path() / "model.gltf", model_gltf(nodes, dropped_joints));
    auto mesh = render::models::load_model_meshes(dir.path() / "model.gltf", {});
    EXPECT_TRUE(mesh) << mesh.error();
    EXPECT_TRUE(mesh && mesh->skin);
    // A failed load is reported above and yields an empty mesh without a skin, so a caller that
    // wants to stop cleanly asserts mesh.skin before using it.
    return mesh ? std::move(*mesh) : render::models::MeshData{};
  }
  fs::path character(const std::vector<SourceBone>& bones = character_bones(), std::string name = "hero.gkch") {
    const fs::path path = dir.path() / name;
    write_bytes(path, character_bytes(bones));
    return path;
  }
  fs::path clip(const ct::ClipFile& file, std::string name = "dance.gkan") {
    const fs::path path = dir.path() / name;
    write_bytes(path, file.bytes());
    return path;
  }
  // The clip's first key, posed: the world transform of every model node.
  static std::vector<anim::NodeTransform> first_key(const anim::Skeleton& s, const anim::Clip& clip) {
    // Works on a copy whose single clip is the one given, so clip index 0 is right wherever the
    // clip stood in the model's list.
    anim::Skeleton with = s;
    with.clips = {clip};
    anim::Pose pose;
    anim::sample_clip(with, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0, 1, pose);
    return render::anim::world(with, pose);
  }

  test_support::TempDir dir;
};

TEST_F(Retargeting, ClipsThatDoNotFitAreRefusedAndTheModelStaysUnchanged) {
  const fs::path hero = character();
  std::vector<SourceBone> root_pelvis = character_bones();
  // The name exists here, but on bone 0, the root. It is refused with the message for a model
  // without a pelvis joint, whereas a character with no bone of that name gets a message of its
  // own.
  root_pelvis[0].name = "pelvis";
  root_pelvis[1].name = "hips";
  std::vector<SourceBone> no_pelvis = character_bones();
  no_pelvis[1].name = "hips";
  std::vector<SourceBone> on_floor = character_bones();
  // Hip movement is scaled by model hip height over source hip height, and a source height of 0
  // gives no usable ratio.
  on_floor[1].head = {0, 0, 0};
  const auto clip_path = clip(clip_of(18, 4));
  const struct {
    std::string name;
    fs::path character;
    fs::path clip;
    std::vector<std::string> dropped_joints;
    // Of the 17 bones that match by default, three are dropped in the fourth case, which leaves
    // 14, one short of the 15 that the next test shows to be enough.
    std::string error;  // after "{clip path}: "
  } cases[] = {
      {"another bone count", hero, clip(clip_of(17, 4), "short.gkan"), {}, "clip has 17 bones, skeleton 18"},
      {"a pelvis that is the root", character(root_pelvis, "root.gkch"), clip_path, {}, "model has no pelvis joint"},
      {"no pelvis", character(no_pelvis, "nohips.gkch"), clip_path, {}, "source skeleton has no pelvis"},
      {"14 bones match", hero, clip_path, {"foot_l", "foot_r", "hand_l"}, "only 14 source bones match model joints"},
      {"a pelvis on the floor", character(on_floor, "floor.gkch"), clip_path, {},
       "pelvis at or below the floor in the rest pose"},
      {"no clip file", hero, dir.path() / "missing.gkan", {}, "No such file or directory"},
  };
  for (const auto& c : cases) {
    auto mesh = model(c.dropped_joints);
    ASSERT_TRUE(mesh.skin) << c.name;
    // A clip already on the skeleton shows that a refusal neither adds a clip nor removes an
    // existing one.
    mesh.skin->skeleton.clips.push_back({"kept", {}, 1});
    const auto result = render::anim::load_motion(*mesh.skin, c.clip, c.character, "motion");
    ASSERT_FALSE(result) << c.name;
    // The clip's path leads the message even where the cause lies in the character or the model,
    // as with the pelvis on the floor.
    EXPECT_EQ(result.error(), c.clip.string() + ": " + c.error) << c.name;
    ASSERT_EQ(mesh.skin->skeleton.clips.size(), 1u) << c.name;
    EXPECT_EQ(mesh.skin->skeleton.clips[0].name, "kept") << c.name;
  }

  // The character file's own errors carry its path.
  auto mesh = model();
  const auto missing = render::anim::load_motion(*mesh.skin, clip_path, dir.path() / "nobody.gkch", "motion");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (dir.path() / "nobody.gkch").string() + ": No such file or directory");
  write_bytes(dir.path() / "bad.gkch", ct::bytes_of("GKXX and nothing else"));
  const auto bad = render::anim::load_motion(*mesh.skin, clip_path, dir.path() / "bad.gkch", "motion");
  ASSERT_FALSE(bad);
  // Just the path prefix is checked, so the reader can word its complaint about the contents
  // freely.
  EXPECT_TRUE(bad.error().starts_with((dir.path() / "bad.gkch").string() + ": ")) << bad.error();

  // A skin that lists no joints maps nothing, the pelvis first.
  mesh.skin->skeleton.joints.clear();
  const auto jointless = render::anim::load_motion(*mesh.skin, clip_path, hero, "motion");
  ASSERT_FALSE(jointless);
  EXPECT_EQ(jointless.error(), clip_path.string() + ": model has no pelvis joint");
}

TEST_F(Retargeting, FifteenMatchingBonesAreEnoughAndNumberedJointsMatch) {
  // Dropping both feet takes the 17 matches down to 15, the smallest number that is accepted.
  auto mesh = model({"foot_l", "foot_r"});
  const auto loaded = render::anim::load_motion(*mesh.skin, clip(clip_of(18, 4)), character(), "motion");
  ASSERT_TRUE(loaded) << loaded.error();
  const anim::Skeleton& s = mesh.skin->skeleton;
  const anim::Clip& c = s.clips.back();
  std::vector<std::size_t> rotated;
  // Channels refer to nodes of the whole hierarchy, not to slots in the joint list, which is why
  // they are compared with node_named.
  for (const auto& ch : c.channels)
    if (ch.property == anim::Property::Rotation) rotated.push_back(ch.node);
  EXPECT_EQ(rotated.size(), 15u);
  EXPECT_EQ(rotated.front(), node_named(s, "pelvis")) << "the pelvis first";
  EXPECT_NE(std::ranges::find(rotated, *node_named(s, "spine_02")), rotated.end()) << "spine_02 receives spine";
  EXPECT_EQ(std::ranges::find(rotated, *node_named(s, "spine")), rotated.end()) << "the node spine is no joint";
  EXPECT_EQ(std::ranges::find(rotated, *node_named(s, "foot_l")), rotated.end());
  // The pelvis translation closes the channel list. The hip test below reads it with
  // channels.back(), so this order is part of what the tests rely on.
  EXPECT_EQ(c.channels.back().property, anim::Property::Translation);
  EXPECT_EQ(c.channels.back().node, node_named(s, "pelvis"));
}

TEST_F(Retargeting, KeysCoverOneLoopAndKeepTheirSigns) {
  auto mesh = model();
  // A stale clip with the name to be loaded, placed before another one. Loading must remove it,
  // which moves "other" to index 0, and append the new clip at the end.
  mesh.skin->skeleton.clips.push_back({"motion", {}, 9});
  mesh.skin->skeleton.clips.push_back({"other", {}, 1});
  const fs::path hero = character();
  // A turn of 0.9 makes the fastest bones rotate 0.9 * 3 = 2.7 rad per frame and go round many
  // times in 40 frames. Slow bones would hardly test the sign handling.
  const auto path = clip(clip_of(18, 40, 0.9f));
  ASSERT_TRUE(render::anim::load_motion(*mesh.skin, path, hero, "motion"));
  // The second load meets its own result from the first and must replace it too, not add a second
  // "motion".
  ASSERT_TRUE(render::anim::load_motion(*mesh.skin, path, hero, "motion"));
  const auto& clips = mesh.skin->skeleton.clips;
  ASSERT_EQ(clips.size(), 2u) << "one clip of the name, at the end";
  EXPECT_EQ(clips[0].name, "other");
  const anim::Clip& c = clips[1];
  EXPECT_EQ(c.name, "motion");
  // At 30 frames a second, 40 frames last 40 / 30 s. The 41st key at that time repeats frame 0, so
  // the step from the last frame back to the first is interpolated as well.
  EXPECT_FLOAT_EQ(c.duration, 40.0f / 30.0f);
  ASSERT_EQ(c.channels.size(), 18u) << "17 rotations and the pelvis translation";
  for (const anim::Channel& ch : c.channels) {
    ASSERT_EQ(ch.times.size(), 41u);
    ASSERT_EQ(ch.values.size(), 41u);
    EXPECT_FLOAT_EQ(ch.times[40], 40.0f / 30.0f);
    const anim::Vec4 &first = ch.values.front(), &last = ch.values.back();
    // A quaternion and its negative are the same rotation. Keeping neighbouring keys on the same
    // side can leave the closing key as the negative of the first, so the comparison allows a
    // flipped sign for rotations but not for the translation.
    const float sign = ch.property == anim::Property::Rotation && first[0] * last[0] + first[1] * last[1] +
                                                                            first[2] * last[2] + first[3] * last[3] <
                                                                        0
                           ? -1.0f
                           : 1.0f;
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(last[k], sign * first[k], 1e-5f) << "node " << ch.node;
    if (ch.property != anim::Property::Rotation) continue;
    for (std::size_t i = 1; i < ch.values.size(); ++i) {
      const auto &a = ch.values[i - 1], &b = ch.values[i];
      // A negative dot product between neighbours would send a plain interpolation the long way
      // round, visible as a spin between two frames.
      EXPECT_GE(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3], 0.0f) << "node " << ch.node << " key " << i;
    }
  }
}

TEST_F(Retargeting, ARestPoseClipLaysEveryModelBoneAlongItsSourceBone) {
  const std::vector<SourceBone> source = character_bones();
  // Thighs stacked along the spine: the pelvis's side vector is parallel to its main one.
  std::vector<ModelNode> stacked = model_nodes();
  // Entries 5 and 8 are the thighs. Their difference becomes (0, 0.2, 0), the same direction as
  // from the pelvis to spine_02, so nothing of it is left across the main direction to fix the
  // twist.
  stacked[5].translation = {0, 0.1f, 0};
  stacked[8].translation = {0, -0.1f, 0};
  const struct {
    std::string name;
    std::vector<ModelNode> nodes;
    bool side_pair;
  } cases[] = {{"side pairs", model_nodes(), true}, {"a side vector parallel to the main one", stacked, false}};
  for (const auto& c : cases) {
    auto mesh = model({}, c.nodes);
    // With a turn of 0 the first key is the character's rest pose, without sway, so the source
    // heads can serve directly as the expected directions.
    ASSERT_TRUE(render::anim::load_motion(*mesh.skin, clip(clip_of(18, 2, 0)), character(), "motion")) << c.name;
    const anim::Skeleton& s = mesh.skin->skeleton;
    const auto world = first_key(s, s.clips.back());
    // The model's joint of a source bone: only the spine is numbered.
    const auto at = [&](std::string_view bone) {
      return world[*node_named(s, bone == "spine" ? "spine_02" : bone)].translation;
    };
    const auto head_of = [&](std::string_view name) {
      const auto& b = *std::ranges::find(source, name, &SourceBone::name);
      return AnimVec3{b.head[0], b.head[1], b.head[2]};
    };
    const auto along = [&](std::string_view from, std::string_view to) {
      // Both directions are normalised because the model is larger than the character and has
      // other proportions. Two joints at the same place give a zero vector, which is 1 away from
      // the wanted unit vector and fails the check.
      const AnimVec3 got = math::normalize_or(at(to) - at(from), {});
      const AnimVec3 want = math::normalize_or(head_of(to) - head_of(from), {});
      return math::length(got - want);
    };
    const std::pair<const char*, const char*> bones[] = {
        {"pelvis", "spine"}, {"spine", "spine_01"}, {"spine_01", "neck_01"}, {"neck_01", "head"},
        {"thigh_l", "calf_l"},  {"calf_l", "foot_l"},     {"thigh_r", "calf_r"},   {"upperarm_l", "lowerarm_l"},
        {"lowerarm_l", "hand_l"}, {"upperarm_r", "lowerarm_r"}};
    // The distance between two unit vectors is close to their angle in radians when small, so 1e-4
    // allows about 0.006 degrees.
    for (const auto& [from, to] : bones) EXPECT_LT(along(from, to), 1e-4f) << c.name << ": " << from << " to " << to;
    const anim::Quat pelvis = world[*node_named(s, "pelvis")].rotation;
    if (c.side_pair) {
      // Across the main direction, each pair lies as the source's does: along +x.
      const std::array<std::array<const char*, 4>, 2> pairs{{{"pelvis", "spine", "thigh_l", "thigh_r"},
                                                            {"spine_01", "neck_01", "upperarm_l", "upperarm_r"}}};
      for (const auto& [bone, main, left, right] : pairs) {
        const AnimVec3 up = math::normalize_or(at(main) - at(bone), {});
        AnimVec3 side = at(left) - at(right);
        // Takes out the part of the side vector along the main direction, because left and right
        // joints need not lie exactly square to it. What remains shows the twist alone.
        side = math::normalize_or(side - up * math::dot(side, up), {});
        EXPECT_LT(math::length(side - AnimVec3{1, 0, 0}), 1e-4f) << c.name << ": " << bone;
      }
    } else {
      // The single-axis correction: model and source both point up, so the pelvis keeps its rest turn.
      const anim::Quat rest{0, 0.70710677f, 0, 0.70710677f};
      // The absolute value accepts the quaternion and its negative, which stand for the same
      // rotation.
      EXPECT_NEAR(std::abs(math::dot(pelvis, rest)), 1.0f, 1e-5f) << c.name;
    }
  }
}

TEST_F(Retargeting, TheModelsPelvisToNeckFollowsTheSources) {
  // The spine turn moves the bones above the pelvis's first child; with that
  // child at the pelvis itself it turns the whole pelvis-to-neck line.
  std::vector<ModelNode> nodes = model_nodes();
  // Entry 1 is spine_02 and entry 2 spine_01. The 0.2 taken from the first goes to the second, 0.4
  // + 0.2 = 0.6, so the neck keeps its height above the pelvis.
  nodes[1].translation = {0, 0, 0};
  nodes[2].translation = {0, 0.6f, 0.05f};
  auto mesh = model({}, nodes);
  const ct::ClipFile file = clip_of(18, 6, 0.4f);
  ASSERT_TRUE(render::anim::load_motion(*mesh.skin, clip(file), character(), "motion"));
  // The source pose is rebuilt from the written bytes, not from the angles in clip_of, so both
  // sides start from the same rotations rounded to 16 bits.
  const auto decoded = character::clip::read(file.bytes());
  ASSERT_TRUE(decoded);
  const auto read = character::format::read(character_bytes(character_bones()));
  ASSERT_TRUE(read);
  const character::skin::Skeleton source(read->bones);
  const anim::Skeleton& s = mesh.skin->skeleton;
  for (std::size_t f = 0; f < 6; ++f) {
    anim::Skeleton keyed = s;
    keyed.clips = {s.clips.back()};
    anim::Pose pose;
    // Keys lie 1/30 s apart, so f / 30 falls on key f and the comparison does not depend on
    // interpolation.
    anim::sample_clip(keyed, 0, static_cast<float>(f) / 30.0f, std::numeric_limits<float>::quiet_NaN(), 0, 1, pose);
    const auto world = render::anim::world(keyed, pose);
    const AnimVec3 model_dir =
        world[*node_named(s, "neck_01")].translation - world[*node_named(s, "pelvis")].translation;
    // The decoded rotations form one flat list with 18 per frame: frame 2 takes entries 36 to 53.
    // The root offsets are stored one per frame.
    character::skin::SkeletonPose frame{{decoded->rotations.begin() + static_cast<std::ptrdiff_t>(f * 18),
                                         decoded->rotations.begin() + static_cast<std::ptrdiff_t>(f * 18 + 18)},
                                        decoded->roots[f]};
    std::vector<character::math::Mat4> posed(18);
    character::skin::pose_model(source, frame, posed);
    // Bones 4 and 1 are neck_01 and the pelvis in character_bones(). The root's offset moves both
    // alike and cancels in the difference.
    const auto d = posed[4].translation() - posed[1].translation();
    EXPECT_LT(math::length(math::normalize_or(model_dir, {}) - math::normalize_or(AnimVec3{d.x, d.y, d.z}, {})), 1e-4f)
        << "frame " << f;
  }
}

TEST_F(Retargeting, TheHipsMoveByTheRatioOfTheHipHeights) {
  auto mesh = model();
  ct::ClipFile file = clip_of(18, 2, 0);
  // Frame 1 gets a known root offset in place of the sway. Doubled by the hip ratio it becomes
  // (0.2, 0.1, 0), and added to the model's resting height of 2 the y value is 2.1.
  file.frames[1].root = {0.1f, 0.05f, 0};
  ASSERT_TRUE(render::anim::load_motion(*mesh.skin, clip(file), character(), "motion"));
  const anim::Channel& hips = mesh.skin->skeleton.clips.back().channels.back();
  // Two frames and the closing key that repeats the first.
  ASSERT_EQ(hips.values.size(), 3u);
  // The model's hips stand at 2 m against the character's 1 m.
  EXPECT_NEAR(hips.values[0][1], 2.0f, 1e-5f);
  EXPECT_NEAR(hips.values[1][0], 0.2f, 1e-5f);
  EXPECT_NEAR(hips.values[1][1], 2.1f, 1e-5f);
  EXPECT_EQ(hips.values[2], hips.values[0]) << "the last key repeats frame 0";
}

TEST_F(Retargeting, AMotionKeyOnTheModelPathAttachesTheClipThroughTheLoader) {
  // Called for the file it writes; the mesh it returns is not needed, since load_model reads the
  // path again.
  model();
  const fs::path hero = character();
  const fs::path dance = clip(clip_of(18, 10));
  // After "#motion=" come the clip, the character and two stamps, separated by bars. "#moves="
  // adds a further clip with one stamp and names no character.
  const std::string key = fmt::format("{}#motion={}|{}|stamp|stamp#moves={}|stamp", (dir.path() / "model.gltf").string(),
                                      dance.string(), hero.string(), dance.string());
  const auto mesh = render::models::load_model(key, render::models::default_model_services({}));
  ASSERT_TRUE(mesh) << mesh.error();
  ASSERT_TRUE(mesh->skin);
  std::vector<std::string> names;
  for (const anim::Clip& c : mesh->skin->skeleton.clips) names.push_back(c.name);
  // The same clip file serves both parts, so the names alone tell them apart: the move gets the
  // suffix "-move0" and follows the main clip.
  EXPECT_EQ(names, (std::vector<std::string>{"motion", "motion-move0"}));

  const std::string wrong = fmt::format("{}#motion={}|{}|stamp|stamp", (dir.path() / "model.gltf").string(),
                                        clip(clip_of(5, 10), "five.gkan").string(), hero.string());
  // A clip that does not fit makes the whole load fail with the retargeter's message, and the
  // caller does not get the model without its motion.
  const auto refused = render::models::load_model(wrong, render::models::default_model_services({}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (dir.path() / "five.gkan").string() + ": clip has 5 bones, skeleton 18");
}

}  // namespace
