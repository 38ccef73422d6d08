// The post-processing record on the three roads.
#include <gtest/gtest.h>

#include <string>

#include "core/post.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::scene::Pipeline;
using core::scene::Post;
using core::scene::Tonemap;

// The record is read from JSON text as an object and as a positional list, and the result or the
// refusal message is compared with what is written here. The key list and the full sixteen-value
// list are shared by the tests, so a new, renamed or moved field has to be changed in both as well
// as in the defaults.
const std::string kPostKeys =
    "one of `bloom`, `trails`, `chroma`, `vignette`, `grain`, `exposure`, `kaleido`, `flash`, `pipeline`, "
    "`tonemap`, `taa`, `motion_blur`, `saturation`, `contrast`, `dof_glitch`, `bloom_spread`";
// The values follow the field order, and each differs from its field's default. The numbers run
// from 1 to 13 without repeats, so two swapped fields would show.
const std::string kFullPost = R"([1, 2, 3, 4, 5, 6, 7, 8, "cinematic", "aces", false, 9, 10, 11, 12, 13])";

TEST(PostRecord, EmptyObjectGivesTheTablesDefaults) {
  core_test::expect_defaults(Post{.bloom = 0.6f,
                                  .trails = 0.0f,
                                  .chroma = 0.0f,
                                  .vignette = 0.3f,
                                  .grain = 0.03f,
                                  .exposure = 1.0f,
                                  .kaleido = 0,
                                  .flash = 0.0f,
                                  .pipeline = Pipeline::Classic,
                                  .tonemap = Tonemap::Agx,
                                  .taa = true,
                                  .motion_blur = 0.5f,
                                  .saturation = 1.0f,
                                  .contrast = 1.0f,
                                  .dof_glitch = 0.0f,
                                  .bloom_spread = 0.6f});
}

// Each function sets only what differs from a default record. In the last row kaleido is given as
// 0, its default, so only the tonemap is set; a keyword written as an object with a null value
// reads like the plain string.
TEST(PostRecord, ReadsTheSameOnEveryRoad) {
  core_test::expect_values<Post>({
      {kFullPost,
       [](Post& p) {
         p = Post{1, 2, 3, 4, 5, 6, 7, 8, Pipeline::Cinematic, Tonemap::Aces, false, 9, 10, 11, 12, 13};
       }},
      // Eight values stop before the keywords, which keep their first keyword.
      {"[0, 1, 2, 3, 4, 5, 6, 7]",
       [](Post& p) {
         p.bloom = 0.0f;
         p.trails = 1.0f;
         p.chroma = 2.0f;
         p.vignette = 3.0f;
         p.grain = 4.0f;
         p.exposure = 5.0f;
         p.kaleido = 6;
         p.flash = 7.0f;
       }},
      {R"({"tonemap": {"aces": null}, "kaleido": 0})", [](Post& p) { p.tonemap = Tonemap::Aces; }},
  });
}

// The number given to at() is the column, counted from 1, of the last character read. In the first
// row the closing quote of "Bloom" is character 8; for 6.5 the final digit is character 15.
// Changing a row's text therefore means counting again. Keywords and keys are matched with their
// case, so "Aces" and "Bloom" are refused.
TEST(PostRecord, RefusesWhatItCannotHold) {
  const auto post = read_as<Post>;
  core_test::expect_outcomes({
      {post, R"({"Bloom": 1})", "unknown field `Bloom`, expected " + kPostKeys + at(8),
       "unknown field `Bloom`, expected " + kPostKeys},
      core_test::one_value_too_many(post, kFullPost, 16),
      {post, R"({"taa": 0})", "invalid type: integer `0`, expected a boolean" + at(9),
       "invalid type: integer `0`, expected a boolean"},
      {post, R"({"kaleido": 6.5})", "invalid type: floating point `6.5`, expected u32" + at(15),
       "invalid type: floating point `6.5`, expected u32"},
      {post, R"({"kaleido": -1})", "invalid value: integer `-1`, expected u32" + at(14),
       "invalid value: integer `-1`, expected u32"},
      {post, R"({"tonemap": "Aces"})", "unknown variant `Aces`, expected `agx` or `aces`" + at(18),
       "unknown variant `Aces`, expected `agx` or `aces`"},
      {post, R"({"pipeline": "Cinematic"})", "unknown variant `Cinematic`, expected `classic` or `cinematic`" + at(24),
       "unknown variant `Cinematic`, expected `classic` or `cinematic`"},
      {post, R"({"tonemap": {"aces": 1}})", "invalid type: integer `1`, expected unit" + at(22),
       "invalid type: integer `1`, expected unit"},
      {post, R"({"bloom": "1"})", "invalid type: string \"1\", expected f32" + at(13),
       "invalid type: string \"1\", expected f32"},
  });
}

}  // namespace
