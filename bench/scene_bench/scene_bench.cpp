// The processor drawing of a full scene (a full-frame picture, two GIFs,
// three widgets and a camera) on the 1080 x 1920 output, beside the
// processor composition of one frame as the compose benchmark makes it.
// Target: the scene drawing is no slower than that composition (the
// "to_processor_frame" counter at most 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "compose_inputs.hpp"
#include "player/scene/show.hpp"
#include "player/scene/testing/scene_fakes.hpp"

namespace {

// A picture input: a steady picture, or for a GIF a new frame on every call.
class BenchInput : public scene_src::SceneInput {
 public:
  BenchInput(std::uint32_t w, std::uint32_t h, bool animated) : w_(w), h_(h), animated_(animated) {
    pixels_.resize(std::size_t{w} * h * 4);
    // Opaque, as photographs are; a GIF's corners are see-through.
    for (std::size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = static_cast<std::uint8_t>(i * 7 % 251);
    for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
    if (animated) std::fill_n(pixels_.begin(), std::size_t{w} * 4 * (h / 8), 0);
  }
  std::optional<scene_src::PicView> latest(scene_src::Instant) override {
    if (animated_) ++seq_;
    return scene_src::PicView{pixels_, seq_, w_, h_, w_ * 4};
  }
  std::pair<std::uint32_t, std::uint32_t> size() const override { return {w_, h_}; }

 private:
  std::vector<std::uint8_t> pixels_;
  std::uint32_t w_, h_;
  bool animated_;
  std::uint64_t seq_ = 1;
};

std::unique_ptr<player::scene::SceneShow> bench_show() {
  using player::scene::testing::item;
  const scenes::Scene scene = player::scene::testing::scene_of({
      item("bg", "image", {0, 0, 1, 1}, R"({"path":"full"})"),
      item("g1", "gif", {0.05, 0.05, 0.4, 0.2}, R"({"path":"gif"})"),
      item("g2", "gif", {0.55, 0.05, 0.4, 0.2}, R"({"path":"gif"})"),
      item("cam", "camera", {0.1, 0.3, 0.8, 0.45}, R"({"source":"desk"})"),
      item("goal", "goal", {0.05, 0.8, 0.9, 0.05}, R"({"target":100})"),
      item("chat", "chat", {0.05, 0.6, 0.5, 0.15}, "{}"),
      item("text", "text", {0.05, 0.9, 0.9, 0.05}, R"({"text":"Tonight at eight"})"),
  });
  player::scene::ShowOptions options;
  options.open = [](std::string_view kind, const json::Value& props)
      -> std::expected<std::unique_ptr<scene_src::SceneInput>, std::string> {
    if (*props.if_object()->find("path")->if_string() == "full") return std::make_unique<BenchInput>(1080, 1920, false);
    (void)kind;
    return std::make_unique<BenchInput>(480, 270, true);
  };
  return player::scene::SceneShow::make(scene, nullptr, nullptr, std::move(options));
}

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Each iteration draws the scene and composes one processor frame, one after
// the other, so that both see the same load on the machine. The reported time
// is the scene drawing's; "processor_frame_ms" the composition's and
// "to_processor_frame" their ratio.
void BM_SceneDrawCpu(benchmark::State& state) {
  auto show = bench_show();
  const auto camera = compose_bench::camera_frame();
  const auto clip = compose_bench::clip_frame();
  player::compose::Composer composer;
  player::compose::Studio studio(composer, {});
  compose_bench::set_up(composer, studio);
  composer.update(player::compose::NewClip{true});
  // Widgets drawn and the clip's key decided once, as on a steady stream.
  (void)show->draw_cpu(&camera, {});
  (void)composer.compose({&camera, &clip, 200, true, false});
  double scene_ms = 0, frame_ms = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(show->draw_cpu(&camera, {}));
    const auto drawn = Clock::now();
    benchmark::DoNotOptimize(composer.compose({&camera, &clip, 200, true, false}));
    const auto composed = Clock::now();
    scene_ms += ms_between(start, drawn);
    frame_ms += ms_between(drawn, composed);
    state.SetIterationTime(ms_between(start, drawn) / 1000.0);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["processor_frame_ms"] = frame_ms / n;
  state.counters["to_processor_frame"] = scene_ms / frame_ms;
}
BENCHMARK(BM_SceneDrawCpu)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
