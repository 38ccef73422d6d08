// How many times each frame asks the heap for memory once the studio runs
// steadily, on three paths of the compose thread: the processor frame (a
// keyed camera with its look, a keyed clip, the overlay), the same with the
// camera behind a power clip's strongest blur, and the same with the person
// cut-out and body tracking at work (the segmentation and pose nets on their
// workers' threads with the built-in weights, each frame's picture offered
// and its result taken). Every operator new of the process is counted, on
// every thread, over frames after a warm-up. Target: 0 on each path.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <semaphore>
#include <string>
#include <thread>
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

// One vision worker's runs, as the bench waits for them.
struct Runs {
  std::counting_semaphore<> done{0};
  std::atomic<pid_t> thread{0};

  // Until the run offered has ended and the worker has handed back its
  // result and its input: the thread then sleeps until the next offer. Taken
  // any sooner, the next frame would find neither and fill a new input.
  bool wait() {
    if (!done.try_acquire_for(60s)) return false;
    for (const auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
      if (sleeping(thread.load())) return true;
      std::this_thread::yield();
    }
    return false;
  }

  // Whether the thread waits ("S" in its stat): a worker with nothing to do
  // waits for its input, and in the steady state nothing else of its run
  // waits (it takes no lock another holds, it asks the heap for nothing). Read
  // without the heap, which the bench counts.
  static bool sleeping(pid_t tid) {
    char path[64], stat[512];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
    const int file = ::open(path, O_RDONLY);
    if (file < 0) return false;
    const ssize_t length = ::read(file, stat, sizeof stat - 1);
    ::close(file);
    if (length <= 0) return false;
    stat[length] = 0;
    const char* name_end = std::strrchr(stat, ')');
    return name_end && name_end[1] == ' ' && name_end[2] == 'S';
  }
};

// Runs `set_up`'s body on the worker's thread, noting the thread, and lets the
// bench know each time one more run is done.
template <typename Worker>
typename Worker::SetUp counting_runs(typename Worker::SetUp set_up, Runs& runs) {
  return [set_up = std::move(set_up), &runs]() -> typename Worker::Body {
    runs.thread = static_cast<pid_t>(::gettid());
    auto body = set_up();
    if (!body) return {};
    return [body = std::move(body), &runs](auto& input) {
      auto result = body(input);
      runs.done.release();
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
  Runs cuts, poses;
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
    // Each offered picture is worked on, its result and input handed back, before the next frame takes them.
    if (path.vision && (!cuts.wait() || !poses.wait())) return -1;
    clock->advance(kFrameTime);
  }
  return static_cast<double>(allocations.load() - before) / kFrames;
}

}  // namespace

int main() {
  const Path paths[] = {{"processor frame"}, {"with the blur", 128}, {"with the cut-out and tracking", 0, true}};
  std::string last = "ratio: allocations per steady-state frame:";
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
