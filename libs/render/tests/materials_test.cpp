// Material snippets: the name rule, the assembly with its checks of each
// snippet compiled alone, and the shipped set as built and at run time.
#include "render/detail/cine/materials/materials.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/files.hpp"
#include "render/detail/cine/materials/snippet_check.hpp"
#include "render/detail/cine/sources.hpp"
#include "render/detail/gear/surface.hpp"
#include "test_support/test_data.hpp"

namespace {

using namespace render::cine::materials;

// The tail of the contract message. Tests put "materials/x.glsl: mat_x" before it and compare the
// whole string, so its wording and leading space must match the assembler's exactly.
constexpr std::string_view kMustBe =
    " must be (color: vec3, alpha: float, emis: vec3, uv: vec2, time: float, beat: float, band: vec4) -> vec4";

// A snippet of `name` whose function returns its colour darkened.
Snippet dimming(const std::string& name) {
  // The name fills both the comment line and the function's suffix, so the function always belongs
  // to its snippet. Doubled braces are fmt's escape for literal ones.
  return {name, fmt::format("// {}\nvec4 mat_{}(vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat, "
                            "vec4 band) {{\n    return vec4(color * 0.5, alpha);\n}}",
                            name, name)};
}

std::string error_of(std::vector<Snippet> snippets) {
  // Success comes back as an empty string, so a test that expects "" asserts that the whole set
  // was assembled.
  const auto set = assemble(snippets);
  return set ? "" : set.error();
}

TEST(MaterialNames, FollowTheSnippetNameRule) {
  for (const char* name : {"neon_edge", "a", "x9_"}) EXPECT_TRUE(render::gear::is_snippet_name(name)) << name;
  // "_x" is made of permitted characters and still fails: an underscore may follow a letter but
  // not lead the name.
  for (const char* name : {"_x", "neon-edge"}) EXPECT_FALSE(render::gear::is_snippet_name(name)) << name;
  // Neon's function also lacks the contract's parameters, yet the name is what gets reported, so
  // the name check comes ahead of the signature check.
  EXPECT_EQ(error_of({dimming("a"), {"Neon", "vec4 mat_Neon() { return vec4(0.0); }"}}),
            "materials/Neon.glsl: name must be lower case letters, digits and _");
}

TEST(MaterialAssembly, SignaturesAreComparedByType) {
  struct Row {
    const char* name;
    std::string signature;  // of mat_x, before its body
    bool passes;
  };
  // const and in leave a parameter's type as it is and pass, while out is refused. double and
  // ivec3 are valid GLSL, so those rows fail on the contract and not in the compiler.
  const std::vector<Row> rows{
      {"the contract", "vec4 mat_x(vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat, vec4 band)", true},
      {"renamed parameters", "vec4 mat_x(vec3 c, float a, vec3 e, vec2 st, float t, float b, vec4 levels)", true},
      {"const parameters", "vec4 mat_x(const vec3 c, const float a, vec3 e, vec2 st, float t, float b, in vec4 l)", true},
      {"six parameters", "vec4 mat_x(vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat)", false},
      {"float for uv", "vec4 mat_x(vec3 color, float alpha, vec3 emis, float uv, float time, float beat, vec4 band)",
       false},
      {"no result", "void mat_x(vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat, vec4 band)", false},
      {"double for alpha",
       "vec4 mat_x(vec3 color, double alpha, vec3 emis, vec2 uv, float time, float beat, vec4 band)", false},
      {"an out parameter",
       "vec4 mat_x(vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat, out vec4 band)", false},
      {"an integer vector", "vec4 mat_x(vec3 color, float alpha, ivec3 emis, vec2 uv, float time, float beat, vec4 b)",
       false},
  };
  for (const Row& row : rows) {
    // A void function that returned a value would not compile, and the row would then get a
    // compiler message instead of the contract message it expects.
    const bool returns = !row.signature.starts_with("void");
    const std::string body = returns ? " { return vec4(1.0); }" : " { }";
    EXPECT_EQ(error_of({{"x", row.signature + body}}), row.passes ? "" : "materials/x.glsl: mat_x" + std::string(kMustBe))
        << row.name;
  }
  // Overloads: one definition with the contract is enough.
  EXPECT_EQ(error_of({{"x", "vec4 mat_x(float a) { return vec4(a); }\n" + dimming("x").source}}), "");
}

TEST(MaterialAssembly, TheFunctionIsFoundByItsSnippetsName) {
  // "mat_glo" is a prefix of "mat_glow", so a plain text search for the name would wrongly accept
  // this snippet. The whole identifier has to match.
  EXPECT_EQ(error_of({{"glo", "vec4 mat_glow(vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat, "
                              "vec4 band) { return vec4(color, alpha); }"}}),
            "materials/glo.glsl: no fn mat_glo");
  // A declaration is not a definition.
  EXPECT_EQ(error_of({{"x", "vec4 mat_x(vec3 c, float a, vec3 e, vec2 uv, float t, float b, vec4 band);"}}),
            "materials/x.glsl: no fn mat_x");
}

TEST(MaterialAssembly, CompilerMessagesCountTheSnippetsOwnLines) {
  // The fault sits on the third line of the source, and the message must say 3: nothing the check
  // puts before the snippet may shift the count. The path appears twice, once from the assembly
  // and once from the compiler's own location.
  const std::string syntax = error_of({{"x", "// one\n// two\nvec4 mat_x( {\n"}});
  EXPECT_TRUE(syntax.starts_with("materials/x.glsl: materials/x.glsl:3: error:")) << syntax;

  // Compiled alone, a snippet cannot call the cinematic programs' helpers.
  const std::string helper = error_of({{"x", "vec4 mat_x(vec3 color, float alpha, vec3 emis, vec2 uv, float time, "
                                             "float beat, vec4 band) {\n    return vec4(color * lum(color), alpha);\n}"}});
  EXPECT_TRUE(helper.starts_with("materials/x.glsl: materials/x.glsl:2: error:")) << helper;
  // The line number alone could come from some other fault in that statement; the name ties the
  // message to the unknown function.
  EXPECT_NE(helper.find("lum"), std::string::npos) << helper;

  // Nor enable an extension's types.
  const std::string extension = error_of({{"x", "vec4 mat_x(vec3 color, float alpha, vec3 emis, vec2 uv, float time, "
                                                "float beat, vec4 band) { float16_t h; return vec4(color, alpha); }"}});
  // float16_t needs an extension in GLSL, so without one the compiler rejects it on the snippet's
  // single line.
  EXPECT_TRUE(extension.starts_with("materials/x.glsl: materials/x.glsl:1: error:")) << extension;
}

TEST(MaterialAssembly, IdsFollowTheNamesOrderAndTheFirstFaultEnds) {
  // Passed in reverse order on purpose: ids are counted from 1 after sorting, so neon_edge gets 1
  // and prism_sweep 2 although prism_sweep comes first here.
  const auto set = assemble(std::vector<Snippet>{dimming("prism_sweep"), dimming("neon_edge")});
  ASSERT_TRUE(set) << set.error();
  EXPECT_EQ(set->names, (std::vector<std::string>{"neon_edge", "prism_sweep"}));
  const std::size_t first = set->text.find("        case 1u: { return mat_neon_edge(");
  const std::size_t second = set->text.find("        case 2u: { return mat_prism_sweep(");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  // The "vec4 " prefix picks out the definitions, since the dispatch calls the functions after
  // "return". They follow the same order as the ids.
  EXPECT_LT(set->text.find("vec4 mat_neon_edge("), set->text.find("vec4 mat_prism_sweep("));

  // Byte order: "B" sorts before "a", so its name fault comes first.
  EXPECT_EQ(error_of({{"a", "broken"}, {"B", "broken"}}),
            "materials/B.glsl: name must be lower case letters, digits and _");
  // Snippet b would fail to compile and is listed first, but a sorts before it, so a's contract
  // fault is the one returned.
  EXPECT_TRUE(error_of({{"b", "broken"}, {"a", "vec4 mat_a(float x) { return vec4(x); }"}}).starts_with(
      "materials/a.glsl: mat_a must be"));
}

TEST(MaterialAssembly, NoSnippetsGiveTheDefaultDispatchAlone) {
  const auto set = assemble({});
  ASSERT_TRUE(set) << set.error();
  // Compared as a whole, down to the last newline. With no cases, each id reaches the default,
  // which hands back colour and alpha unchanged.
  EXPECT_EQ(set->text,
            "// ---------------------------------------------------------------- materials (generated)\n"
            "vec4 sv_material(uint id, vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat, vec4 band) {\n"
            "    switch (id) {\n"
            "        default: { return vec4(color, alpha); }\n"
            "    }\n"
            "}\n");
  EXPECT_TRUE(set->names.empty());
  EXPECT_EQ(compile_error("materials.glsl", set->text), std::nullopt);
}

TEST(MaterialAssembly, AtMost127Snippets) {
  std::vector<Snippet> snippets;
  // The names are valid but the sources are not GLSL, so compiling even one would give a different
  // error from the count.
  for (int i = 0; i < 128; ++i) snippets.push_back({fmt::format("m{:03}", i), "not GLSL"});
  // Counted before any is compiled: no compiler message.
  EXPECT_EQ(error_of(snippets), "materials: 128 snippets, at most 127");

  snippets.clear();
  // Names run from m126 down to m000, so the set has to be sorted. Zero padding makes byte order
  // agree with number order; unpadded, m10 would come before m2.
  for (int i = 0; i < 127; ++i) snippets.push_back(dimming(fmt::format("m{:03}", 126 - i)));
  const auto set = assemble(snippets);
  ASSERT_TRUE(set) << set.error();
  // Fatal on a mismatch, because front() on an empty vector is undefined.
  ASSERT_EQ(set->names.size(), 127u);
  EXPECT_EQ(set->names.front(), "m000");
  // Ids are one above the number in the name: m000 is 1 and m126 is 127, the highest id a full set
  // uses.
  EXPECT_NE(set->text.find("        case 127u: { return mat_m126("), std::string::npos);
  // Each snippet was checked alone; this compiles all 127 functions and the dispatch together,
  // where clashing names would show.
  EXPECT_EQ(compile_error("materials.glsl", set->text), std::nullopt);
}

TEST(ShippedMaterials, AreTheCommittedTextAndTheBuildsText) {
  const MaterialSet shipped = material_snippets();
  EXPECT_EQ(shipped.names, (std::vector<std::string>{"neon_edge", "prism_sweep"}));
  const auto expected =
      base::read_file(test_support::test_data() / "materials" / "shipped.glsl");
  // Must stop the test here, as the next line dereferences the result of the read.
  ASSERT_TRUE(expected);
  EXPECT_EQ(shipped.text, *expected);

  // The text the build compiled into the cinematic programs, and the one they are given at run time.
  std::string built;
  // If no entry has this name, built stays empty and the comparison below fails, since the shipped
  // text holds at least the dispatch function.
  for (const auto& file : render::cine::build::files())
    if (file.name == "materials.glsl") built = file.text;
  EXPECT_EQ(built, shipped.text);
  EXPECT_EQ(render::cine::CineSources::builtin().materials, shipped.text);
  for (const auto& [name, source] : shipped_snippets()) {
    EXPECT_TRUE(source.starts_with("// ")) << name;
    // The second line starts just after the first newline, and the next "// " must be found
    // exactly there. With the newline at index 12, for example, the search starts at 13 and has to
    // return 13.
    EXPECT_EQ(source.find("// ", source.find('\n') + 1), source.find('\n') + 1) << name << ": two comment lines";
  }
}

}  // namespace
