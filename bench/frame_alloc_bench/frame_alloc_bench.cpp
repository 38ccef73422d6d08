// How many times each frame asks the heap for memory once the studio runs
// steadily, on three paths of the compose thread: the processor frame (a
// keyed camera with its look, a keyed clip, the overlay), the same with the
// camera behind a power clip's strongest blur, and the same with the person
// cut-out and body tracking at work (the segmentation and pose nets on their
// workers' threads with the built-in weights, each frame's picture offered
// and its result taken). Every operator new of the process is counted, on
// every thread, over frames after a warm-up. Target: 0 on each path.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <semaphore>
#include <string>
#include <utility>

#include "../compose_bench/compose_inputs.hpp"
#include "player/compose/composer.hpp"
#include "player/compose/studio.hpp"
#include "test_support/held_clock.hpp"
#include "vision/person/cut_worker.hpp"
#include "vision/pose/pose_worker.hpp"

namespace {

std::atomic<std::uint64_t> allocations{0};

void* counted(std::size_t size, std::align_val_t align = std::align_val_t{alignof(std::max_align_t)}) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const auto alignment = static_cast<std::size_t>(align);
  void* p = alignment <= alignof(std::max_align_t) ? std::malloc(size ? size : 1)
                                                   : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

// The whole program's heap requests go through the counter.
void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, std::align_val_t align) { return counted(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return counted(size, align); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try { return counted(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try { return counted(size); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using namespace std::chrono_literals;

constexpr int kWarmUp = 30, kFrames = 120;
constexpr auto kFrameTime = 33'333us;  // 30 frames a second: every frame offers the vision workers a picture

// Runs `set_up`'s body and then lets the bench know one more run is done.
template <typename Worker>
typename Worker::SetUp counting_runs(typename Worker::SetUp set_up, std::counting_semaphore<>& runs) {
  return [set_up = std::move(set_up), &runs]() -> typename Worker::Body {
    auto body = set_up();
    if (!body) return {};
    return [body = std::move(body), &runs](auto& input) {
      auto result = body(input);
      runs.release();
      return result;
    };
  };
}

struct Path {
  const char* name;
  std::uint8_t blur = 0;
  bool vision = false;
};

// The heap requests per frame of one path after its warm-up; negative when
// the path could not run (the nets did not load).
double allocations_per_frame(const Path& path) {
  std::counting_semaphore<> cuts(0), poses(0);
  const auto clock = std::make_shared<test_support::HeldClock>();
  player::compose::Composer composer({.clock = clock});
  player::compose::StudioSources sources;
  sources.vision.cut = [&] { return counting_runs<vision::person::CutWorker>(vision::person::net_set_up(), cuts); };
  sources.vision.pose = [&] { return counting_runs<vision::pose::PoseWorker>(vision::pose::net_set_up(), poses); };
  sources.body.wanted = [&] { return path.vision; };
  player::compose::Studio studio(composer, std::move(sources));
  compose_bench::set_up(studio);
  studio.new_clip(true);
  const auto camera = compose_bench::camera_frame();
  const auto clip = compose_bench::clip_frame();
  const player::compose::FrameRequest request{
      .camera = &camera, .clip = &clip, .clip_alpha = 200, .want_bgra = true,
      .clip_shares = {.cut_out = path.vision, .blur = path.blur}};
  std::uint64_t before = 0;
  for (int frame = 0; frame < kWarmUp + kFrames; ++frame) {
    if (frame == kWarmUp) before = allocations.load();
    if (!composer.compose(request)) return -1;
    // Each offered picture is worked on before the next frame, which takes its result.
    if (path.vision && (!cuts.try_acquire_for(60s) || !poses.try_acquire_for(60s))) return -1;
    clock->advance(kFrameTime);
  }
  return static_cast<double>(allocations.load() - before) / kFrames;
}

}  // namespace

int main() {
  const Path paths[] = {{"processor frame"}, {"with the blur", 128}, {"with the cut-out and tracking", 0, true}};
  std::string last = "allocations per steady-state frame:";
  for (const Path& path : paths) {
    const double per_frame = allocations_per_frame(path);
    if (per_frame < 0) {
      std::fprintf(stderr, "frame_alloc_bench: the %s path did not run (no frame, or the nets did not answer)\n",
                   path.name);
      return 1;
    }
    std::printf("%s: %.2f heap allocations a frame over %d frames after %d to warm up\n", path.name, per_frame,
                kFrames, kWarmUp);
    char figure[96];
    std::snprintf(figure, sizeof figure, "%s %s %.2f", last.back() == ':' ? "" : ",", path.name, per_frame);
    last += figure;
  }
  std::printf("%s (target 0 on each)\n", last.c_str());
  return 0;
}
