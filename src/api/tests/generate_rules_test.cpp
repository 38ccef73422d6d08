// The rules a generation request meets before it is sent.
#include <gtest/gtest.h>

#include "api/generation.hpp"

namespace api {
namespace {

// One row of the table: name is printed when the row fails, and passes says whether checked()
// should accept the request.
struct Case {
  std::string name;
  GenerateRequest request;
  bool passes;
};

// An absent style and an empty one are different cases: with an idea present, nullopt is accepted
// and "" is refused.
GenerateRequest power(std::optional<std::string> idea, std::optional<std::string> style = std::nullopt) {
  GenerateRequest request;
  request.kind = "power";
  request.idea = std::move(idea);
  request.power_style = std::move(style);
  return request;
}

// Takes the request by value and returns the changed copy, so a table row can set a single field
// inside its initialiser.
template <typename Edit>
GenerateRequest edited(GenerateRequest request, Edit edit) {
  edit(request);
  return request;
}

// The image is a plain string, so a missing one is written as "", while the prompt can be truly
// absent.
GenerateRequest makeme(std::string image, std::optional<std::string> prompt) {
  GenerateRequest request;
  request.kind = "makeme";
  request.image_base64 = std::move(image);
  request.prompt = std::move(prompt);
  return request;
}

// A kind that is neither power nor makeme, used to show which rules depend on the kind. A
// 200-character name passes here, though a power stops at 24.
GenerateRequest other_kind() {
  GenerateRequest request;
  request.kind = "clip";
  return request;
}

// Limits are tested in pairs, the last accepted length beside the first refused one: 32 and 33
// bytes for a style, 16 and 17 for power text, 120 and 121 characters for an idea.
TEST(GenerateRules, Table) {
  const std::vector<Case> cases = {
      {"power, idea of spaces, no style", power("   "), false},
      {"power, no idea, no style", power(std::nullopt), false},
      {"power, idea of spaces, a style", power("   ", "fire"), true},
      {"makeme, no image", makeme("", "me"), false},
      {"makeme, prompt of spaces", makeme("aGk=", " \t"), false},
      {"makeme, no prompt", makeme("aGk=", std::nullopt), false},
      {"makeme, image and prompt", makeme("aGk=", "me"), true},
      {"style of lower case, digits, underscore", power("x", "fire_2"), true},
      {"style with a capital", power("x", "Fire_2"), false},
      {"style of 33 bytes", power("x", std::string(33, 's')), false},
      {"style of 32 bytes", power("x", std::string(32, 's')), true},
      {"empty style", power("x", ""), false},
      {"boost on a power", edited(power("x"), [](auto& r) { r.boost = "glow-1"; }), true},
      {"boost with a capital", edited(power("x"), [](auto& r) { r.boost = "Glow"; }), false},
      {"boost on another kind", edited(other_kind(), [](auto& r) { r.boost = "glow"; }), false},
      {"power text on another kind", edited(other_kind(), [](auto& r) { r.power_text = "Go"; }), false},
      {"power text of mixed words", edited(power("x"), [](auto& r) { r.power_text = "Big Win 2"; }), true},
      {"power text with an exclamation mark", edited(power("x"), [](auto& r) { r.power_text = "Win!"; }), false},
      {"power text of 17 bytes", edited(power("x"), [](auto& r) { r.power_text = std::string(17, 'w'); }), false},
      {"power text of 16 bytes", edited(power("x"), [](auto& r) { r.power_text = std::string(16, 'w'); }), true},
      {"power text of spaces", edited(power("x"), [](auto& r) { r.power_text = "   "; }), false},
      {"idea of 120 characters with spaces around",
       edited(other_kind(), [](auto& r) { r.idea = "  " + std::string(120, 'i') + "  "; }), true},
      {"idea of 121 characters", edited(other_kind(), [](auto& r) { r.idea = std::string(121, 'i'); }), false},
      {"idea of 120 two-byte characters",
       edited(other_kind(), [](auto& r) {
         // The optional needs a value before the loop can append through it. The result is 240
         // bytes but 120 characters, so passing shows that the limit counts characters.
         r.idea = "";
         for (int i = 0; i < 120; ++i) *r.idea += "\xC3\xA9";
       }),
       true},
      {"power name of 24 characters", edited(power("x"), [](auto& r) { r.name = std::string(24, 'n'); }), true},
      {"power name of 25 characters", edited(power("x"), [](auto& r) { r.name = std::string(25, 'n'); }), false},
      {"long name on another kind", edited(other_kind(), [](auto& r) { r.name = std::string(200, 'n'); }), true},
      {"kinds are case-sensitive", edited(power(std::nullopt), [](auto& r) { r.kind = "Power"; }), true},
      {"no kind at all", GenerateRequest{}, true},
  };
  for (const Case& c : cases) {
    const auto checked = c.request.checked();
    // All refused rows share this one error, so a failing row tells that a request was refused but
    // not by which rule.
    const auto refused = ApiError::local("bad_request", "Something went wrong. Please try again.");
    // Both sides become text, so a mismatch prints the actual error rather than a bare true or
    // false.
    EXPECT_EQ(checked ? "passes" : checked.error().debug_text(), c.passes ? "passes" : refused.debug_text()) << c.name;
  }
}

}  // namespace
}  // namespace api
