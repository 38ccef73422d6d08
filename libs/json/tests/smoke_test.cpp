/*
 * Reads a small document into nested records, writes it back, then reads a tagged variant. The
 * types sit in an unnamed namespace, so their names cannot clash with other test sources, and
 * their shapes follow at global scope, ahead of the test that uses them.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <variant>

#include "json/json.hpp"

namespace {
enum class BodyState { Solid, Dots, Off };
struct Lens {
  float mm = 50;
  std::string sensor = "ff";
};
struct Camera {
  std::string name;
  std::optional<Lens> lens;
  std::vector<BodyState> states;
  std::map<std::string, float> gains;
  std::size_t palette = 0;
  json::Object extra;
};
struct Model {
  float size = 1;
};
struct Fog {
  float density = 0.1f;
};
using Element = std::variant<Model, Fog>;
}  // namespace

template <>
inline constexpr auto json::shape<BodyState> = json::enumeration<BodyState>("solid", "dots", "off");
template <>
inline constexpr auto json::shape<Lens> =
    json::record("Lens", json::field("mm", &Lens::mm), json::field("sensor", &Lens::sensor));
template <>
inline constexpr auto json::shape<Camera> =
    json::record("Camera", json::field("name", &Camera::name).required(), json::field("lens", &Camera::lens),
                 json::field("states", &Camera::states),
                 json::field("gains", &Camera::gains).omit_when([](const auto& g) { return g.empty(); }),
                 json::field("palette", &Camera::palette, json::as_index))
        .collect_unknown(&Camera::extra);
template <>
inline constexpr auto json::shape<Model> = json::record("Model", json::field("size", &Model::size));
template <>
inline constexpr auto json::shape<Fog> = json::record("Fog", json::field("density", &Fog::density));
template <>
inline constexpr auto json::shape<Element> = json::internally_tagged<Element>("Element", "type", "model", "fog");

// The written text differs from the input by rule: mm is a float, so 35 becomes 35.0; the missing
// sensor appears with its default "ff"; the empty gains is omitted; and x, unknown to Camera, is
// held in extra and written after the declared keys. The second document puts its tag last, so the
// alternative is known only after density has gone by.
TEST(JsonSmoke, ReadsAndWritesTheUsageExample) {
  auto cam = json::read<Camera>(R"({"name":"a","lens":{"mm":35},"states":["dots"],"x":1,"palette":3})");
  ASSERT_TRUE(cam) << cam.error().message;
  EXPECT_EQ(cam->lens->mm, 35);
  EXPECT_EQ(json::write(*cam), R"({"name":"a","lens":{"mm":35.0,"sensor":"ff"},"states":["dots"],"palette":3,"x":1})");
  auto el = json::read<Element>(R"({"density": 2, "type": "fog"})");
  ASSERT_TRUE(el) << el.error().message;
  EXPECT_EQ(std::get<Fog>(*el).density, 2.0f);
}
