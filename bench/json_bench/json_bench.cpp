// Parsing and record reading of a 1 MB scene-like document, beside
// nlohmann-json parsing the same text in the same run (compare the MB/s).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "json/json.hpp"

namespace bench {

enum class Mode { Orbit, Fly, Static };
enum class Signal { Kick, Snare, Hat, Level };

struct Transform {
  std::array<float, 3> pos{};
  std::array<float, 3> rot{};
  float scale = 1;
  friend bool operator==(const Transform&, const Transform&) = default;
};
struct React {
  Signal signal = Signal::Kick;
  float amount = 0;
  std::optional<float> decay;
};
struct Shot {
  float lens = 50;
  float zoom = 1;
  std::array<float, 3> frame{};
  std::uint32_t look = 0;
};
struct Camera {
  Mode mode = Mode::Orbit;
  float distance = 10;
  float fov = 60;
  std::array<float, 3> target{};
  std::vector<Shot> shots;
};
struct Model {
  std::string src;
  Transform transform;
  std::size_t color = 0;
  std::vector<React> react;
};
struct Text {
  std::string text;
  Transform transform;
  float size = 1;
  bool glow = false;
};
using Element = std::variant<Model, Text>;
struct Scene {
  std::string name;
  std::vector<std::string> palette;
  std::uint64_t seed = 0;
  Camera camera;
  std::vector<Element> elements;
};

// A record that keeps the keys it does not know, as the stage settings do.
struct Loose {
  std::string name;
  json::Object extra;
};

}  // namespace bench

template <>
inline constexpr auto json::shape<bench::Loose> =
    json::record("Loose", json::field("name", &bench::Loose::name)).collect_unknown(&bench::Loose::extra);
template <>
inline constexpr auto json::shape<bench::Mode> = json::enumeration<bench::Mode>("orbit", "fly", "static");
template <>
inline constexpr auto json::shape<bench::Signal> = json::enumeration<bench::Signal>("kick", "snare", "hat", "level");
template <>
inline constexpr auto json::shape<bench::Transform> =
    json::record("Transform", json::field("pos", &bench::Transform::pos), json::field("rot", &bench::Transform::rot),
                 json::field("scale", &bench::Transform::scale));
template <>
inline constexpr auto json::shape<bench::React> =
    json::record("React", json::field("signal", &bench::React::signal).required(),
                 json::field("amount", &bench::React::amount), json::field("decay", &bench::React::decay));
template <>
inline constexpr auto json::shape<bench::Shot> =
    json::record("Shot", json::field("lens", &bench::Shot::lens), json::field("zoom", &bench::Shot::zoom),
                 json::field("frame", &bench::Shot::frame), json::field("look", &bench::Shot::look));
template <>
inline constexpr auto json::shape<bench::Camera> =
    json::record("Camera", json::field("mode", &bench::Camera::mode), json::field("distance", &bench::Camera::distance),
                 json::field("fov", &bench::Camera::fov), json::field("target", &bench::Camera::target),
                 json::field("shots", &bench::Camera::shots));
template <>
inline constexpr auto json::shape<bench::Model> =
    json::record("Model", json::field("src", &bench::Model::src).required(),
                 json::field("transform", &bench::Model::transform),
                 json::field("color", &bench::Model::color, json::as_index), json::field("react", &bench::Model::react));
template <>
inline constexpr auto json::shape<bench::Text> =
    json::record("Text", json::field("text", &bench::Text::text).required(),
                 json::field("transform", &bench::Text::transform), json::field("size", &bench::Text::size),
                 json::field("glow", &bench::Text::glow));
template <>
inline constexpr auto json::shape<bench::Element> =
    json::internally_tagged<bench::Element>("Element", "type", "model", "text");
template <>
inline constexpr auto json::shape<bench::Scene> = json::record(
    "Scene", json::field("name", &bench::Scene::name).required(),
    json::field("palette", &bench::Scene::palette).required(), json::field("seed", &bench::Scene::seed),
    json::field("camera", &bench::Scene::camera), json::field("elements", &bench::Scene::elements));

namespace {

// About 1 MB of scene text, the same every run.
const std::string& scene_text() {
  static const std::string text = [] {
    std::string out = R"({"name":"bench","palette":["#000000","#ffffff","#35e0ff","#ff3d9a"],"seed":42,)"
                      R"("camera":{"mode":"orbit","distance":12.5,"fov":55,"target":[0,1.5,0],"shots":[)";
    for (int i = 0; i < 32; ++i)
      out += fmt::format(R"({}{{"lens":{},"zoom":1.25,"frame":[0.1,{},-0.25],"look":{}}})", i ? "," : "", 24 + i,
                         i * 0.125, i % 4);
    out += R"(]},"elements":[)";
    for (int i = 0; out.size() < (1u << 20); ++i) {
      if (i) out += ",";
      const float x = static_cast<float>(i % 97) * 0.37f, y = static_cast<float>(i % 13) * 1.5f;
      if (i % 5 == 4) {
        out += fmt::format(R"({{"type":"text","text":"caption number {} \u00e9\n","transform":{{"pos":[{},{},-3.0],)"
                           R"("rot":[0,90,0],"scale":0.5}},"size":{},"glow":true}})",
                           i, x, y, 1.0f + static_cast<float>(i % 7));
      } else {
        out += fmt::format(R"({{"type":"model","src":"models/piece_{}.glb","transform":{{"pos":[{},{},{}],)"
                           R"("rot":[0,{},0],"scale":{}}},"color":{},"react":[{{"signal":"kick","amount":0.35}},)"
                           R"({{"signal":{{"level":null}},"amount":1e-2,"decay":0.125}}]}})",
                           i, x, y, -x, i % 360, 0.75f + static_cast<float>(i % 3), i % 4);
      }
    }
    out += "]}";
    return out;
  }();
  return text;
}

void report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(scene_text().size()));
}

void BM_ParseSortedTree(benchmark::State& state) {
  const std::string& text = scene_text();
  for (auto _ : state) {
    auto tree = json::parse(text, json::kSortedTree);
    if (!tree) state.SkipWithError(tree.error().message.c_str());
    benchmark::DoNotOptimize(tree);
  }
  report(state);
}
BENCHMARK(BM_ParseSortedTree)->Unit(benchmark::kMillisecond);

void BM_ParseDocumentTree(benchmark::State& state) {
  const std::string& text = scene_text();
  for (auto _ : state) {
    auto tree = json::parse(text);
    if (!tree) state.SkipWithError(tree.error().message.c_str());
    benchmark::DoNotOptimize(tree);
  }
  report(state);
}
BENCHMARK(BM_ParseDocumentTree)->Unit(benchmark::kMillisecond);

void BM_ReadRecordsFromText(benchmark::State& state) {
  const std::string& text = scene_text();
  for (auto _ : state) {
    auto scene = json::read<bench::Scene>(text, json::kSceneTextRoad);
    if (!scene) state.SkipWithError(scene.error().message.c_str());
    benchmark::DoNotOptimize(scene);
  }
  report(state);
}
BENCHMARK(BM_ReadRecordsFromText)->Unit(benchmark::kMillisecond);

void BM_ReadRecordsViaTree(benchmark::State& state) {
  const std::string& text = scene_text();
  for (auto _ : state) {
    auto scene = json::read<bench::Scene>(text, json::kTreeRoad);
    if (!scene) state.SkipWithError(scene.error().message.c_str());
    benchmark::DoNotOptimize(scene);
  }
  report(state);
}
BENCHMARK(BM_ReadRecordsViaTree)->Unit(benchmark::kMillisecond);

void BM_WriteRecords(benchmark::State& state) {
  const auto scene = json::read<bench::Scene>(scene_text());
  for (auto _ : state) {
    auto text = json::write(*scene);
    benchmark::DoNotOptimize(text);
  }
  report(state);
}
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);

// Reading a record that keeps this many unknown keys. Each key is looked up
// among those kept so far; that look-up must stay constant on average, or the
// time grows with the square of the keys (seconds, then minutes).
void BM_ReadManyUnknownKeys(benchmark::State& state) {
  std::string text = R"({"name":"stage")";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += fmt::format(R"(,"key{}":{})", i, i);
  text += "}";
  for (auto _ : state) {
    auto loose = json::read<bench::Loose>(text);
    if (!loose || static_cast<std::int64_t>(loose->extra.size()) != state.range(0))
      state.SkipWithError("the unknown keys were not all kept");
    benchmark::DoNotOptimize(loose);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReadManyUnknownKeys)->Arg(25'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
  const std::string& text = scene_text();
  for (auto _ : state) {
    auto tree = nlohmann::json::parse(text, nullptr, false);
    if (tree.is_discarded()) state.SkipWithError("nlohmann could not parse the document");
    benchmark::DoNotOptimize(tree);
  }
  report(state);
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
