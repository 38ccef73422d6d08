// Parsing and record reading of two 1 MB documents (a stage scene and a set of
// meshes), beside RapidJSON, simdjson and nlohmann-json parsing the same text
// in the same run (compare the MB/s). Before anything is timed, every parser's
// tree must hold the same numbers and strings as ours.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <simdjson.h>

#include "../interleaved.hpp"
#include "digest.hpp"
#include "documents.hpp"
#include "json/json.hpp"
#include "records.hpp"

namespace {

using Document = const std::string& (*)();

// These flag sets serve both the timed runs and the check in same_reading, so the flags that are
// timed are the ones whose readings were compared.
constexpr unsigned kRapidJsonDefault = rapidjson::kParseDefaultFlags;
constexpr unsigned kRapidJsonFullPrecision = rapidjson::kParseDefaultFlags | rapidjson::kParseFullPrecisionFlag;

// Both factors are widened to 64 bits before they are multiplied: 1000 passes over a text of
// 1,048,576 bytes count as 1,048,576,000 bytes.
void report(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

// The text is fetched before the loop, and main's check has already built it, so no pass pays for
// that. The tree is local to the loop body, so freeing it is part of the measured time, as it is
// for RapidJSON and nlohmann below.
void parse_tree(benchmark::State& state, Document document, json::ParseOptions options) {
  const std::string& text = document();
  for (auto _ : state) {
    auto tree = json::parse(text, options);
    if (!tree) state.SkipWithError(tree.error().message.c_str());
    benchmark::DoNotOptimize(tree);
  }
  report(state, text);
}

// The renderer's value tree: ascending keys, each once.
void BM_ParseSortedTree(benchmark::State& state, Document document) { parse_tree(state, document, json::kSortedTree); }
// The document is passed as a function pointer, so registering the rows during static
// initialisation builds no text.
BENCHMARK_CAPTURE(BM_ParseSortedTree, scene, &bench::scene_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseSortedTree, mesh, &bench::mesh_text)->Unit(benchmark::kMillisecond);

// The studio's value tree: document order.
void BM_ParseDocumentTree(benchmark::State& state, Document document) { parse_tree(state, document, {}); }
BENCHMARK_CAPTURE(BM_ParseDocumentTree, scene, &bench::scene_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseDocumentTree, mesh, &bench::mesh_text)->Unit(benchmark::kMillisecond);

// T has to fit the document; the road picks whether the records are filled straight from the text
// or through a value tree. same_reading has compared the records of both roads before any timing,
// so the rows can be set side by side.
template <typename T>
void read_records(benchmark::State& state, Document document, json::Road road) {
  const std::string& text = document();
  for (auto _ : state) {
    auto records = json::read<T>(text, road);
    if (!records) state.SkipWithError(records.error().message.c_str());
    benchmark::DoNotOptimize(records);
  }
  report(state, text);
}
void BM_ReadScene(benchmark::State& state, json::Road road) { read_records<bench::Scene>(state, &bench::scene_text, road); }
void BM_ReadMeshes(benchmark::State& state, json::Road road) { read_records<bench::Meshes>(state, &bench::mesh_text, road); }
BENCHMARK_CAPTURE(BM_ReadScene, from_text, json::kSceneTextRoad)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadScene, via_tree, json::kTreeRoad)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadMeshes, from_text, json::kSceneTextRoad)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadMeshes, via_tree, json::kTreeRoad)->Unit(benchmark::kMillisecond);

void BM_WriteRecords(benchmark::State& state) {
  // Read once outside the loop, so the passes time writing alone.
  const auto scene = json::read<bench::Scene>(bench::scene_text());
  for (auto _ : state) {
    auto text = json::write(*scene);
    benchmark::DoNotOptimize(text);
  }
  // The rate is based on the size of the scene text that was read, not of the text written, which
  // puts it on the same scale as the reading rows.
  report(state, bench::scene_text());
}
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);

// Reading a record that keeps this many unknown keys. Each key is looked up
// among those kept so far; that look-up must stay constant on average, or the
// time grows with the square of the keys (seconds, then minutes).
void BM_ReadManyUnknownKeys(benchmark::State& state) {
  // The closing brace is left off until the keys are in: for two keys the text becomes
  // {"name":"stage","key0":0,"key1":1}.
  std::string text = R"({"name":"stage")";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += fmt::format(R"(,"key{}":{})", i, i);
  text += "}";
  for (auto _ : state) {
    auto loose = json::read<bench::Loose>(text);
    // name has a member of its own in Loose, so extra must hold exactly range(0) keys; a lost key,
    // or name landing there too, marks the row as failed.
    if (!loose || static_cast<std::int64_t>(loose->extra.size()) != state.range(0))
      state.SkipWithError("the unknown keys were not all kept");
    benchmark::DoNotOptimize(loose);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
// Eight times the keys: with constant look-ups the time grows about eightfold, with a linear
// search about 64-fold.
BENCHMARK(BM_ReadManyUnknownKeys)->Arg(25'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

template <unsigned Flags>
void rapidjson_parse(benchmark::State& state, Document document) {
  const std::string& text = document();
  for (auto _ : state) {
    rapidjson::Document tree;
    tree.Parse<Flags>(text.data(), text.size());
    if (tree.HasParseError()) state.SkipWithError("RapidJSON could not parse the document");
    benchmark::DoNotOptimize(tree);
  }
  report(state, text);
}
void BM_RapidJsonParse(benchmark::State& state, Document document) {
  rapidjson_parse<kRapidJsonDefault>(state, document);
}
void BM_RapidJsonParseFullPrecision(benchmark::State& state, Document document) {
  rapidjson_parse<kRapidJsonFullPrecision>(state, document);
}
BENCHMARK_CAPTURE(BM_RapidJsonParse, scene, &bench::scene_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RapidJsonParse, mesh, &bench::mesh_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RapidJsonParseFullPrecision, scene, &bench::scene_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RapidJsonParseFullPrecision, mesh, &bench::mesh_text)->Unit(benchmark::kMillisecond);

void BM_SimdjsonParse(benchmark::State& state, Document document) {
  const std::string& text = document();
  // simdjson may read past the end of the JSON, so its input needs padding; this copy is made
  // once, before the timing.
  const simdjson::padded_string padded(text);
  // One parser serves all passes and can reuse its buffers, while the RapidJSON and nlohmann rows
  // build and free a tree each time. An element only points into its parser and is invalid after
  // the next parse, so it must not be kept beyond its pass.
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element tree;
    if (parser.parse(padded).get(tree)) state.SkipWithError("simdjson could not parse the document");
    benchmark::DoNotOptimize(tree);
  }
  report(state, text);
}
BENCHMARK_CAPTURE(BM_SimdjsonParse, scene, &bench::scene_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SimdjsonParse, mesh, &bench::mesh_text)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state, Document document) {
  const std::string& text = document();
  for (auto _ : state) {
    // The false turns exceptions off: a failure comes back as a discarded value, which the next
    // line tests. The null pointer means no callback.
    auto tree = nlohmann::json::parse(text, nullptr, false);
    if (tree.is_discarded()) state.SkipWithError("nlohmann could not parse the document");
    benchmark::DoNotOptimize(tree);
  }
  report(state, text);
}
BENCHMARK_CAPTURE(BM_NlohmannParse, scene, &bench::scene_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NlohmannParse, mesh, &bench::mesh_text)->Unit(benchmark::kMillisecond);

// Every parser, and each of our trees, must read the same numbers and strings;
// records read straight from text must equal those read through the tree.
template <typename Records>
bool same_reading(const char* name, const std::string& text) {
  const auto ours = json::parse(text);
  if (!ours) {
    std::fprintf(stderr, "%s: %s\n", name, ours.error().message.c_str());
    return false;
  }
  const bench::Digest expected = bench::digest(*ours);
  // RapidJSON's default number conversion can be off in the last bits, which would change
  // number_hash, so both flag sets are checked.
  rapidjson::Document rapid_default, rapid_full;
  rapid_default.Parse<kRapidJsonDefault>(text.data(), text.size());
  rapid_full.Parse<kRapidJsonFullPrecision>(text.data(), text.size());
  // The parser owns what simd_tree points to, so it has to outlive the digest taken from that
  // tree.
  simdjson::dom::parser simd_parser;
  const simdjson::padded_string padded(text);
  const simdjson::dom::element simd_tree = simd_parser.parse(padded).value();
  const std::pair<const char*, bench::Digest> readings[] = {
      {"ours (sorted tree)", bench::digest(*json::parse(text, json::kSortedTree))},
      {"RapidJSON (default flags)", bench::digest(rapid_default)},
      {"RapidJSON (full precision)", bench::digest(rapid_full)},
      {"simdjson", bench::digest(simd_tree)},
      {"nlohmann", bench::digest(nlohmann::json::parse(text))},
  };
  bool same = true;
  // Goes on after a mismatch, so one run names each parser that differs.
  for (const auto& [parser, reading] : readings) {
    if (reading == expected) continue;
    std::fprintf(stderr, "%s: %s read %s, ours %s\n", name, parser, reading.describe().c_str(),
                 expected.describe().c_str());
    same = false;
  }
  const auto from_text = json::read<Records>(text, json::kSceneTextRoad);
  const auto via_tree = json::read<Records>(text, json::kTreeRoad);
  // Scene and Meshes have no equality operator, so their written texts are compared. The first two
  // tests guard the dereferences and count a failed read as a difference.
  if (!from_text || !via_tree || json::write(*from_text) != json::write(*via_tree)) {
    std::fprintf(stderr, "%s: records read from text differ from those read through the tree\n", name);
    same = false;
  }
  std::fprintf(stderr, "%s: %zu bytes, %s\n", name, text.size(), expected.describe().c_str());
  return same;
}

// The last line: our trees of the scene document against RapidJSON's and
// simdjson's DOM, each parse timed in turn with the others.
void print_ratios() {
  const std::string& text = bench::scene_text();
  const simdjson::padded_string padded(text);
  simdjson::dom::parser simd_parser;
  // The order here fixes the meaning of ms below: 0 is the document tree, 1 the sorted tree, 2
  // RapidJSON, 3 simdjson. The closures hold references to the locals above, which must live until
  // the medians are in.
  const bench::Work works[] = {
      {"document tree", [&] { benchmark::DoNotOptimize(json::parse(text)); }},
      {"sorted tree", [&] { benchmark::DoNotOptimize(json::parse(text, json::kSortedTree)); }},
      {"RapidJSON", [&] {
         rapidjson::Document tree;
         tree.Parse<kRapidJsonDefault>(text.data(), text.size());
         benchmark::DoNotOptimize(tree);
       }},
      {"simdjson DOM", [&] {
         simdjson::dom::element tree;
         benchmark::DoNotOptimize(simd_parser.parse(padded).get(tree));
       }},
  };
  const std::vector<double> ms = bench::interleaved_medians(works, 300);
  std::printf("scene document, medians of 300 parses in turn: document tree %.2f ms, sorted tree %.2f ms, RapidJSON %.2f ms, "
              "simdjson DOM %.2f ms\n",
              ms[0], ms[1], ms[2], ms[3]);
  // Each ratio is the other parser's time over ours, so above 1 means ours is faster: 3 ms for
  // RapidJSON against 2 ms for the document tree prints 1.50x.
  std::printf("ratio (speed against the scene document's parse): document tree %.2fx RapidJSON, %.2fx simdjson DOM; "
              "sorted tree %.2fx RapidJSON, %.2fx simdjson DOM\n",
              ms[2] / ms[0], ms[3] / ms[0], ms[2] / ms[1], ms[3] / ms[1]);
}

}  // namespace

int main(int argc, char** argv) {
  // Both checks run before either result is looked at, so differences in both documents are
  // printed; one failure is enough to stop before any timing.
  const bool scene_same = same_reading<bench::Scene>("scene", bench::scene_text());
  const bool mesh_same = same_reading<bench::Meshes>("mesh", bench::mesh_text());
  if (!scene_same || !mesh_same) return 1;
  // Initialize takes the flags it knows out of argv, so it has to come before the test for
  // left-over arguments.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_ratios();
  return 0;
}
