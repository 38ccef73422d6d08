// Frames per second through the camera daemon: one writer pushes 1080 x 1920
// BGRA frames into the sink stream, one reader takes each from the source
// stream, or one PipeWire consumer from the camera node (on a private
// PipeWire daemon); beside them, a plain copy of the same bytes as the floor.
// The process's CPU time per frame shows what the node costs over a socket
// reader (its one copy into PipeWire's buffers), beside the cost of that copy
// between shared memory not in the cache.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/thread.hpp"
#include "camcore/client.hpp"
#include "camcore/surface.hpp"
#include "lensport/server.hpp"
#include "lensport/testing/pipewire_consumer.hpp"
#include "lensport/testing/pipewire_daemon.hpp"

namespace {

constexpr long kWidth = 1080, kHeight = 1920;

// The daemon on a thread of this process, in a private folder.
class Daemon {
 public:
  explicit Daemon(std::optional<std::string> pipewireRemote = std::nullopt) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lensport-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    // Named fields: the options' defaults (the system clock among them) stay.
    lensport::ServerOptions options;
    options.dir = dir_;
    options.useLoopback = false;
    options.pipewireRemote = pipewireRemote;
    auto server = lensport::Server::open(std::move(options));
    if (!server) throw std::runtime_error(server.error());
    server_ = std::move(*server);
    auto thread = base::spawn_thread("lensport-bench", [this] { server_->run(); });
    if (!thread) throw std::runtime_error(thread.error());
    thread_ = std::move(*thread);
  }
  ~Daemon() {
    server_->stop();
    thread_.join();
    server_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path socket() const { return camcore::socket_path(dir_); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<lensport::Server> server_;
  std::thread thread_;
};

// Each frame carries its number in its first bytes, so the reader knows it got
// this frame and not a standby frame or an earlier one.
void BM_ThroughDaemon(benchmark::State& state) {
  Daemon daemon;
  auto writer = camcore::SinkWriter::connect(daemon.socket());
  auto reader = camcore::SourceReader::connect(daemon.socket());
  if (!writer || !reader) return state.SkipWithError("cannot connect to the daemon");
  if (!reader->setFormat(state.range(0))) return state.SkipWithError("cannot set the format");
  std::uint64_t number = 0;
  for (auto _ : state) {
    ++number;
    std::optional<camcore::SurfaceLease> lease;
    while (!(lease = writer->acquire(kWidth, kHeight))) std::this_thread::yield();
    std::memcpy((*lease)->data(), &number, sizeof(number));
    auto pushed = writer->push(std::move(*lease), 0);
    if (!pushed) return state.SkipWithError(pushed.error().message.c_str());
    if (*pushed == camcore::Push::dropped) {
      --number;
      continue;
    }
    while (true) {
      auto frame = reader->next(std::chrono::seconds(2));
      if (!frame || !*frame) return state.SkipWithError("no frame from the daemon");
      std::uint64_t seen = 0;
      std::memcpy(&seen, (*frame)->surface->data(), sizeof(seen));
      // A scaled frame carries no number; its arrival after the push is enough.
      if (seen == number || state.range(0) != 0) break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThroughDaemon)->Arg(0)->ArgName("format")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThroughDaemon)->Arg(2)->ArgName("format")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The same frames read from the camera's PipeWire node, in the same size
// (BGRx: one copy into the node's buffer) or converted to NV12.
void BM_ThroughPipewireNode(benchmark::State& state) {
  lensport::testing::PipewireDaemon pipewire;
  if (auto failed = pipewire.start()) return state.SkipWithError(("no PipeWire daemon: " + *failed).c_str());
  Daemon daemon(pipewire.remote());
  const auto pixels = state.range(0) == 0 ? lensport::testing::PixelKind::bgrx : lensport::testing::PixelKind::nv12;
  auto consumer = lensport::testing::PipewireConsumer::connect(pipewire.remote(), "Zarnell Zovuzo",
                                                               {kWidth, kHeight, pixels}, sizeof(std::uint64_t));
  auto writer = camcore::SinkWriter::connect(daemon.socket());
  if (!consumer || !writer) return state.SkipWithError("cannot connect to the camera");
  // Streaming once the standby card arrives; a frame pushed before would find no reader.
  if (!(*consumer)->wait_frames(1, std::chrono::seconds(5))) return state.SkipWithError("the node sends nothing");
  std::uint64_t number = 0;
  for (auto _ : state) {
    ++number;
    std::optional<camcore::SurfaceLease> lease;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!(lease = writer->acquire(kWidth, kHeight))) {
      if (std::chrono::steady_clock::now() > deadline) return state.SkipWithError("the camera keeps every surface");
      std::this_thread::yield();
    }
    std::memcpy((*lease)->data(), &number, sizeof(number));
    const auto before = (*consumer)->frames();
    auto pushed = writer->push(std::move(*lease), 0);
    if (!pushed) return state.SkipWithError(pushed.error().message.c_str());
    if (*pushed == camcore::Push::dropped) {
      --number;
      continue;
    }
    // A converted frame carries no number; its arrival after the push is enough.
    auto frame = (*consumer)->next_frame(std::chrono::seconds(2), [&](const lensport::testing::ConsumedFrame& f) {
      std::uint64_t seen = 0;
      std::memcpy(&seen, f.bytes.data(), std::min(sizeof(seen), f.bytes.size()));
      return seen == number || pixels != lensport::testing::PixelKind::bgrx;
    }, before);
    if (!frame) return state.SkipWithError("no frame from the node");
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThroughPipewireNode)->Arg(0)->ArgName("nv12")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThroughPipewireNode)->Arg(1)->ArgName("nv12")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MemcpyFloor(benchmark::State& state) {
  std::vector<std::uint8_t> from(kWidth * kHeight * 4, 1), into(kWidth * kHeight * 4);
  for (auto _ : state) {
    std::memcpy(into.data(), from.data(), from.size());
    benchmark::DoNotOptimize(into.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(from.size()));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemcpyFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

// The copy the node makes, at its dearest: from the writer's shared surfaces
// into the node's shared buffers (eight of each, in turn), so that neither
// side is in the cache. (The node writes into the buffer given back last,
// which may still be.) The plain copy above copies the same two buffers over
// and over, from and into the cache.
void BM_SharedMemoryCopyFloor(benchmark::State& state) {
  constexpr int kEach = 8;
  std::vector<std::unique_ptr<camcore::SharedSurface>> from, into;
  for (int i = 0; i < kEach; ++i) {
    for (auto* side : {&from, &into}) {
      auto surface = camcore::SharedSurface::create(kWidth, kHeight);
      if (!surface) return state.SkipWithError(surface.error().c_str());
      std::memset((*surface)->data(), i, static_cast<std::size_t>((*surface)->stride() * kHeight));
      side->push_back(std::move(*surface));
    }
  }
  const auto bytes = static_cast<std::size_t>(from[0]->stride() * kHeight);
  std::size_t n = 0;
  for (auto _ : state) {
    std::memcpy(into[n % kEach]->data(), from[(n * 3) % kEach]->data(), bytes);
    benchmark::DoNotOptimize(into[n % kEach]->data());
    benchmark::ClobberMemory();
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SharedMemoryCopyFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
