// The cinematic shader texts and their assembly into modules: the joins, what
// each module holds, every entry point in its module, and the programs
// compiled at build time made from the same module texts the run-time rule gives.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/fnv.hpp"
#include "render/detail/cine/sources.hpp"

namespace render_test {
namespace {

using render::cine::CineSources;
using render::cine::module_text;

// Built on the first call and kept for the whole run, so all the tests here read one instance and
// the texts are put together once. The const reference keeps one test from changing what another
// sees.
const CineSources& sources() {
  static const CineSources built = CineSources::builtin();
  return built;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The expected strings are spelled out from the single texts, so a changed order, a second newline
// or a text left out fails here. The order of the operands is the order of the texts in the
// module.
TEST(CineSourcesTest, ModulesJoinTheirTextsWithOneNewline) {
  const CineSources& s = sources();
  EXPECT_EQ(module_text(s, "cine geom"), s.common + "\n" + s.geom + "\n" + s.eyes + "\n" + s.bggrid + "\n" + s.worlds +
                                             "\n" + s.materials);
  EXPECT_EQ(module_text(s, "cine particles"), s.common + "\n" + s.particles);
  EXPECT_EQ(module_text(s, "cine post"), s.common + "\n" + s.post);
  EXPECT_EQ(module_text(s, "vfx"), s.vfx) << "the effects stand alone, nothing added";
  // This module takes the inner text where the geometry module has the grid and the worlds. The
  // two searches add to the equality: they would also fail if grid or world text had been copied
  // into one of the five texts that are joined.
  const std::string inner = module_text(s, "inner light");
  EXPECT_EQ(inner, s.common + "\n" + s.geom + "\n" + s.eyes + "\n" + s.inner + "\n" + s.materials);
  EXPECT_FALSE(contains(inner, s.bggrid));
  EXPECT_FALSE(contains(inner, s.worlds));
}

TEST(CineSourcesTest, TextsKeepTheirOpeningLinesAndNoTrailingNewline) {
  const CineSources& s = sources();
  EXPECT_EQ(s.common.substr(0, s.common.find('\n')),
            "// Shared declarations of the cinematic renderer: frame uniform, element tables, noise, sky.");
  EXPECT_EQ(s.geom.substr(0, s.geom.find('\n')),
            "// Cinematic geometry: generative worlds (GPU displaced or CPU instanced), the floor and the");
  // The material text is left out of this list because it ends in a line feed, which the last
  // check of the loop forbids. It comes last in the modules that hold it, so its line feed never
  // meets a joining newline.
  for (const std::string* text : {&s.common, &s.geom, &s.particles, &s.post, &s.vfx, &s.eyes, &s.inner, &s.bggrid,
                                  &s.worlds}) {
    // Must stop the test here, since back() on an empty string is undefined.
    ASSERT_FALSE(text->empty());
    EXPECT_TRUE(text->starts_with("// ")) << text->substr(0, 60);
    EXPECT_NE(text->back(), '\n') << text->substr(0, 60);
  }
  // The generated material text ends every line, its last too, with a line feed.
  EXPECT_TRUE(s.materials.starts_with("// ")) << s.materials.substr(0, 60);
  EXPECT_TRUE(s.materials.ends_with("}\n"));
}

TEST(CineSourcesTest, WorldsAreTheBuiltInWorldsJoined) {
  const auto worlds = render::cine::builtin_worlds();
  // Stops the test on another count, because the loop indexes the three expected pairs by the same
  // i.
  ASSERT_EQ(worlds.size(), 3u);
  // The order counts as well as the names: the loop compares by index, and the joined text is
  // built in this order.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"world_tunnel.wgsl", "vs_tunnel"}, {"world_prism.wgsl", "vs_prism"}, {"world_march.wgsl", "vs_march"}};
  std::string joined;
  for (std::size_t i = 0; i < worlds.size(); ++i) {
    EXPECT_EQ(worlds[i].name, expected[i].first);
    EXPECT_EQ(worlds[i].vertex_entry, expected[i].second);
    // Drops the "vs" and keeps the rest: "vs_tunnel" gives "_tunnel", so "fs_tunnel" is expected.
    EXPECT_EQ(worlds[i].fragment_entry, "fs" + expected[i].second.substr(2));
    EXPECT_NE(worlds[i].make_pass, nullptr);
    // The first world gets no separator, so the joined text neither starts nor ends with an added
    // newline.
    joined += (i ? "\n" : "") + std::string(worlds[i].text);
  }
  EXPECT_EQ(sources().worlds, joined);
  EXPECT_NE(sources().worlds.front(), '\n');
  // A world text with a newline of its own at the end would leave an empty line before the next
  // world's heading.
  EXPECT_FALSE(contains(sources().worlds, "\n\n// World pass")) << "one newline between worlds";
}

TEST(CineSourcesTest, EveryEntryPointIsCompiledInItsModule) {
  // Kept apart from the eye list because both belong to two modules, the geometry one and the
  // inner light one.
  const std::vector<std::string> geom{"vs_shadow", "vs_shadow_model", "vs_model", "fs_model", "vs_wire",
                                      "vs_wire_late", "fs_wire", "fs_wire_glow", "vs_geom", "fs_geom",
                                      "vs_sky", "fs_sky"};
  const std::vector<std::string> eyes{"vs_eye", "fs_eye"};
  const std::vector<std::string> grid_and_worlds{"vs_bggrid", "fs_bggrid", "vs_tunnel", "fs_tunnel", "vs_prism",
                                                 "fs_prism",  "vs_march",  "fs_march"};
  const std::vector<std::string> inner{"vs_il_full", "fs_open", "fs_shaft", "fs_comp", "vs_dust", "fs_dust"};
  // Each label goes with the lists whose union is the full set of entry points expected under it.
  const std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>> modules{
      {"cine geom", {geom, eyes, grid_and_worlds}},
      {"cine particles", {{"cs_splat", "vs_resolve", "fs_resolve"}}},
      {"cine post",
       {{"vs_full", "fs_fog", "fs_fog_blur_h", "fs_fog_blur_v", "fs_compose", "fs_taa", "fs_dof_seed", "fs_dof",
         "fs_mblur", "fs_prefilter", "fs_down", "fs_up", "fs_tonemap", "fs_glow_h", "fs_glow_v"}}},
      {"vfx", {{"vs_quad", "fs_vfx", "vs_full", "fs_copy"}}},
      {"inner light", {geom, eyes, inner}}};
  for (const auto& [label, lists] : modules) {
    // Comparing sets ignores the order of compilation but fails both on a missing entry point and
    // on an unexpected one.
    std::set<std::string> expected, compiled;
    for (const auto& list : lists) expected.insert(list.begin(), list.end());
    for (const auto& program : sources().compiled) {
      if (program.module != label) continue;
      // The set would swallow a repeated entry point, so the result of emplace is checked as well.
      // The same name under two labels is fine, as with "vs_full", because the set starts empty
      // for each label.
      EXPECT_TRUE(compiled.emplace(program.entry).second) << label << " " << program.entry << " twice";
      EXPECT_FALSE(program.spirv.empty()) << label << " " << program.entry;
      EXPECT_EQ(program.spirv.front(), 0x07230203u) << "SPIR-V magic";
      // The stage follows from the name's prefix. A name with neither "vs_" nor "fs_" counts as
      // compute, as "cs_splat" does.
      const auto stage = program.entry.starts_with("vs_")   ? render::cine::CineStage::Vertex
                         : program.entry.starts_with("fs_") ? render::cine::CineStage::Fragment
                                                            : render::cine::CineStage::Compute;
      EXPECT_EQ(program.stage, stage) << program.entry;
    }
    EXPECT_EQ(compiled, expected) << label;
  }
}

TEST(CineSourcesTest, TheProgramsWereCompiledFromTheModulesAssembledAtRunTime) {
  for (const std::string_view label : render::cine::kCineModules) {
    // The text is assembled now and hashed, then compared with the hash stored beside each
    // program. An edit to any text of the module changes the hash until its programs are compiled
    // again.
    const std::uint64_t hash = base::fnv1a64(module_text(sources(), label));
    // Without the count, a label that no program carries would pass with nothing compared.
    int programs = 0;
    for (const auto& program : sources().compiled) {
      if (program.module != label) continue;
      ++programs;
      EXPECT_EQ(program.text_hash, hash) << label << " " << program.entry;
    }
    EXPECT_GT(programs, 0) << label;
  }
}

}  // namespace
}  // namespace render_test
