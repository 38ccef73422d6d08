// The frame sender's `send` of one 1080 x 1920 BGRA frame, timed on the
// caller's thread, with 0, 1 and 8 loopback receivers reading as fast as they
// can; beside it the floor: the same bytes copied into a newly allocated
// buffer. Target: at most 1.5 x the floor with receivers, nothing with none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "show_link/net/socket.hpp"
#include "zqlink/sender.hpp"

namespace {

constexpr std::size_t kFrameBytes = std::size_t{1080} * 1920 * 4;

std::vector<std::uint8_t> frame_bytes() {
  std::vector<std::uint8_t> bytes(kFrameBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
  return bytes;
}

// A receiver that greets the sender and then reads and drops every byte.
class DrainingReceiver {
 public:
  explicit DrainingReceiver(std::uint16_t port) {
    auto address = show_link::net::Address::parse("127.0.0.1:" + std::to_string(port));
    socket_ = std::move(*show_link::net::Socket::connect(*address, std::chrono::seconds(5)));
    const std::uint8_t hello[] = {'Z', 'Q', 'L', 'K', 1, 0, 0, 0};
    (void)show_link::net::write_all(socket_, hello);
    reader_ = std::jthread([this] {
      std::vector<std::uint8_t> sink(1 << 20);
      while (true) {
        const auto got = socket_.read_some(sink);
        if (!got || *got == 0) return;
      }
    });
  }
  ~DrainingReceiver() { socket_.shutdown(); }

 private:
  show_link::net::Socket socket_;
  std::jthread reader_;
};

void BM_Send(benchmark::State& state) {
  zqlink::sender::Options options;
  options.daemon = [] { return std::unexpected(std::string("no advert while measuring")); };
  const auto sender = *zqlink::sender::ZqlinkSender::start("bench", options);
  std::vector<std::unique_ptr<DrainingReceiver>> receivers;
  for (int i = 0; i < state.range(0); ++i) receivers.push_back(std::make_unique<DrainingReceiver>(sender->port()));
  while (sender->receivers() != receivers.size()) std::this_thread::yield();
  const auto bytes = frame_bytes();
  std::uint64_t stamp = 0;
  for (auto _ : state) sender->send(zqlink::protocol::kBgra, 1080, 1920, ++stamp, bytes);
  receivers.clear();
  sender->stop();
}

void BM_CopyIntoNewBuffer(benchmark::State& state) {
  const auto bytes = frame_bytes();
  for (auto _ : state) {
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Send)->Arg(0)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyIntoNewBuffer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
