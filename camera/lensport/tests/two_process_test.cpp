// The daemon as its own process: the real lensport program serves a writer in
// this process and readers in this process and in a lensport-dump process.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "base/files.hpp"
#include "base/thread.hpp"
#include "camcore/client.hpp"
#include "camcore/pictures.hpp"
#include "picture_decode/png_rgba.hpp"
#include "test_support.hpp"
#include "test_support/from_program.hpp"

extern char** environ;

namespace lensport {
namespace {

using namespace lensport::testing;
using namespace std::chrono_literals;

// The daemon under test runs sanitized beside other test programs: give its
// handshake more time than a studio would wait.
constexpr auto kConnectTimeout = 10s;

pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& output) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int wait_exit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool is_colour(const picture_decode::png::Rgba& png, long x, long y, Colour c) {
  const auto* p = png.bytes.data() + (y * png.width + x) * 4;
  return p[0] == c.r && p[1] == c.g && p[2] == c.b && p[3] == 255;
}

std::optional<picture_decode::png::Rgba> read_png(const std::filesystem::path& file) {
  auto bytes = base::read_file(file);
  if (!bytes) return std::nullopt;
  auto png = picture_decode::png::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  if (!png) return std::nullopt;
  return std::move(*png);
}

class TwoProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { start_daemon({}); }
  void start_daemon(const std::vector<std::string>& options) {
    std::vector<std::string> args{test_support::from_program(LENSPORT_BIN), "--dir", folder_.path(), "--no-loopback"};
    args.insert(args.end(), options.begin(), options.end());
    daemon_ = spawn(args, log());
    ASSERT_GT(daemon_, 0);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!camcore::query_properties(folder_.socket(), 200ms)) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "lensport did not start";
      std::this_thread::sleep_for(10ms);
    }
  }
  void TearDown() override {
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      wait_exit(daemon_);
    }
  }
  std::filesystem::path log() const { return folder_.path() / "lensport.log"; }
  std::string log_text() const {
    std::ifstream in(log());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  CameraFolder folder_;
  pid_t daemon_ = -1;
};

TEST_F(TwoProcessTest, FramesReachReadersInOtherProcessesWithLetterbox) {
  auto writer = camcore::SinkWriter::connect(folder_.socket(), kConnectTimeout);
  ASSERT_TRUE(writer) << writer.error();
  auto local = camcore::SourceReader::connect(folder_.socket(), kConnectTimeout);
  ASSERT_TRUE(local) << local.error();
  // The producer keeps writing while the readers look.
  std::atomic<bool> writing{true};
  auto thread = base::spawn_thread("test-writer", [&] {
    while (writing) {
      push_colour(*writer, 1080, 1920, kTeal);
      std::this_thread::sleep_for(10ms);
    }
  });
  ASSERT_TRUE(thread);
  EXPECT_TRUE(wait_for_colour(*local, kTeal, 5s));

  const auto out = folder_.path() / "dump";
  std::filesystem::create_directory(out);
  const pid_t dump = spawn({test_support::from_program(LENSPORT_DUMP_BIN), "--socket", folder_.socket(), "--out", out,
                            "--format", "2", "--count", "1", "--timeout-ms", "5000"},
                           folder_.path() / "dump.log");
  ASSERT_GT(dump, 0);
  EXPECT_EQ(wait_exit(dump), 0);
  writing = false;
  thread->join();

  auto png = read_png(out / "frame-0001.png");
  ASSERT_TRUE(png);
  ASSERT_EQ(std::pair(png->width, png->height), std::pair(1920u, 1080u));
  for (long x : {0L, 655L, 1262L, 1919L}) EXPECT_TRUE(is_colour(*png, x, 540, kBlack)) << x;
  for (long x : {656L, 960L, 1261L}) EXPECT_TRUE(is_colour(*png, x, 540, kTeal)) << x;
  EXPECT_NE(log_text().find("first frame 1080x1920 served as"), std::string::npos);
}

// The frame shows the designed standby card, drawn as the daemon draws it.
bool shows_card(const camcore::SharedSurface& frame, const camcore::StandbyCard& card) {
  std::vector<std::uint8_t> drawn(static_cast<std::size_t>(frame.stride() * frame.height()));
  card.render(drawn.data(), frame.width(), frame.height(), frame.stride());
  for (long y = 0; y < frame.height(); ++y)
    if (std::memcmp(frame.data() + y * frame.stride(), drawn.data() + y * frame.stride(),
                    static_cast<std::size_t>(frame.width() * 4)) != 0)
      return false;
  return true;
}

// The build puts the designed card beside the daemon, and readers get it.
TEST_F(TwoProcessTest, StandbyCardWhenTheWriterGoes) {
  const auto card = camcore::StandbyCard::fromFile(
      std::filesystem::path(test_support::from_program(LENSPORT_BIN)).parent_path() / "standby.bgra");
  ASSERT_TRUE(card) << "the build left no standby card beside lensport";
  auto reader = camcore::SourceReader::connect(folder_.socket(), kConnectTimeout);
  ASSERT_TRUE(reader) << reader.error();
  {
    auto writer = camcore::SinkWriter::connect(folder_.socket(), kConnectTimeout);
    ASSERT_TRUE(writer) << writer.error();
    ASSERT_TRUE(push_colour(*writer, 1080, 1920, kTeal, {&*reader}));
    ASSERT_TRUE(wait_for_colour(*reader, kTeal, 5s));
  }
  EXPECT_TRUE(wait_for_frame(*reader, 5s, [&](const camcore::SharedSurface& s) { return shows_card(s, *card); }));
  EXPECT_EQ(log_text().find("standby card missing"), std::string::npos);
  auto props = reader->properties(2s);
  ASSERT_TRUE(props);
  EXPECT_EQ(props->clients, 1U);
  EXPECT_GE(props->frames, props->live + 1);
}

// Two readers stop reading (a suspended program, a paused tab) one after the
// other, while a third keeps reading: the two would hold all six of the
// writer's surfaces, yet frames keep flowing to the third, and a stopped
// reader that reads again gets live frames too.
TEST_F(TwoProcessTest, ReadersThatStopReadingNeverStarveTheOthers) {
  constexpr Colour kRed{20, 20, 220};
  auto writer = camcore::SinkWriter::connect(folder_.socket(), kConnectTimeout);
  ASSERT_TRUE(writer) << writer.error();
  auto watcher = camcore::SourceReader::connect(folder_.socket(), kConnectTimeout);
  ASSERT_TRUE(watcher) << watcher.error();
  std::atomic<bool> red{false}, writing{true};
  std::atomic<int> pushed{0};
  auto thread = base::spawn_thread("test-writer", [&] {
    while (writing) {
      if (push_colour(*writer, 1080, 1920, red ? kRed : kTeal)) ++pushed;
      std::this_thread::sleep_for(5ms);
    }
  });
  ASSERT_TRUE(thread);
  // The watcher reads all along, also while the test waits for the writer.
  auto writer_goes_on = [&](int frames) {
    const int target = pushed + frames;
    for (const auto deadline = std::chrono::steady_clock::now() + 10s; pushed < target;) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      (void)watcher->next(20ms);
    }
    return true;
  };
  ASSERT_TRUE(wait_for_colour(*watcher, kTeal, 5s));

  auto first = camcore::SourceReader::connect(folder_.socket(), kConnectTimeout);
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(writer_goes_on(10));
  auto second = camcore::SourceReader::connect(folder_.socket(), kConnectTimeout);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(writer_goes_on(10)) << "the stopped readers hold every surface";

  red = true;
  EXPECT_TRUE(wait_for_colour(*watcher, kRed, 5s));
  EXPECT_TRUE(wait_for_colour(*first, kRed, 5s)) << "a reader that reads again gets live frames";
  writing = false;
  thread->join();
}

// The daemon's open descriptors, and the processor time it has used.
std::size_t open_descriptors(pid_t pid) {
  const auto folder = std::filesystem::path("/proc") / std::to_string(pid) / "fd";
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}
double cpu_seconds(pid_t pid) {
  std::ifstream in(std::filesystem::path("/proc") / std::to_string(pid) / "stat");
  std::string text(std::istreambuf_iterator<char>(in), {});
  // Fields after the command name, which ends with the last ')': state is
  // field 3, user time 14 and system time 15, in clock ticks.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::vector<std::string> field(std::istream_iterator<std::string>(fields), {});
  return static_cast<double>(std::stoull(field.at(11)) + std::stoull(field.at(12))) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

// At its descriptor limit the daemon neither spins nor drops the clients it
// has: they are served, clients that never say hello are closed, and those
// waiting in the queue get in as descriptors come free.
// Silent clients are closed sooner than by the daemon's usual hello wait, so
// that the queued ones are served after fewer of them.
class ShortHelloTest : public TwoProcessTest {
 protected:
  void SetUp() override { start_daemon({"--hello-wait", "300"}); }
};

TEST_F(ShortHelloTest, OutOfDescriptorsItKeepsServingWithoutSpinning) {
  auto greeted = RawClient::connect(folder_.socket(), camcore::wire::Role::control);
  ASSERT_TRUE(greeted.socket.send(camcore::wire::Query{}));
  ASSERT_TRUE(greeted.next(2s));
  const rlimit limit{open_descriptors(daemon_) + 2, open_descriptors(daemon_) + 2};
  ASSERT_EQ(prlimit(daemon_, RLIMIT_NOFILE, &limit, nullptr), 0);

  const auto start = std::chrono::steady_clock::now();
  const double cpu_at_start = cpu_seconds(daemon_);
  std::vector<RawClient> silent;
  for (int i = 0; i < 4; ++i) silent.push_back(RawClient::connect(folder_.socket(), std::nullopt));
  ASSERT_TRUE(greeted.socket.send(camcore::wire::Query{}));
  auto answer = greeted.next(2s);
  ASSERT_TRUE(answer) << "the daemon stopped serving its clients";
  EXPECT_TRUE(std::holds_alternative<camcore::wire::Properties>(answer->message));
  for (auto& client : silent) EXPECT_TRUE(client.closed(15s));
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(cpu_seconds(daemon_) - cpu_at_start, elapsed.count() / 4) << "the daemon spun";
  EXPECT_NE(log_text().find("accept paused: Too many open files"), std::string::npos);
  EXPECT_TRUE(camcore::query_properties(folder_.socket(), 2s));
}

TEST_F(TwoProcessTest, SurvivesBadClientsAndStopsCleanly) {
  auto garbage = RawClient::connect(folder_.socket(), std::nullopt);
  ASSERT_EQ(::send(garbage.socket.fd(), "not a message", 13, 0), 13);
  EXPECT_TRUE(garbage.closed(2s));
  if (geteuid() == 0) {
    const int status = run_as_foreign_uid(folder_.socket());
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) != kForeignSetupFailed) {
      EXPECT_EQ(WEXITSTATUS(status), kForeignRefused);
    }
  }
  EXPECT_TRUE(camcore::query_properties(folder_.socket(), 2s));

  kill(daemon_, SIGTERM);
  EXPECT_EQ(wait_exit(daemon_), 0);
  daemon_ = -1;
  EXPECT_FALSE(std::filesystem::exists(folder_.socket()));
}

}  // namespace
}  // namespace lensport
