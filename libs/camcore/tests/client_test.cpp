// The writer's side of the sink stream against a hand-driven daemon, so that
// the queue, the single hand-over of each memfd and the releases can be held
// still and looked at.
#include "camcore/client.hpp"

#include <sys/socket.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <functional>
#include <cstring>
#include <thread>
#include <vector>

#include "base/thread.hpp"
#include "test_support/camera_folder.hpp"

namespace camcore {
namespace {

using namespace std::chrono_literals;

// Plays the daemon by hand. After the welcome it sends nothing unless a test does so, which keeps
// the writer's queue and ring at counts the test can check.
class FakeDaemon : public ::testing::Test {
 protected:
  void SetUp() override {
    auto listener = listen_at(socket_path(folder_.path()));
    ASSERT_TRUE(listener) << listener.error();
    listener_ = std::move(*listener);
    // Accept on a thread: the writer waits for the welcome while connecting.
    auto thread = base::spawn_thread("fake-daemon", [this] {
      // The listener does not block, so this polls for about a second (500 times 2 ms) and ends as
      // soon as a peer is there. If the writer never connects, the thread still finishes and can
      // be joined.
      for (int i = 0; i < 500 && !peer_; ++i) {
        const int fd = accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
          peer_.emplace(base::OwnedFd(fd));
          EXPECT_TRUE(std::holds_alternative<wire::Hello>(next()->message));
          (void)peer_->send(wire::Welcome{0, 2});
        } else {
          std::this_thread::sleep_for(2ms);
        }
      }
    });
    ASSERT_TRUE(thread);
    auto writer = SinkWriter::connect(socket_path(folder_.path()));
    // Joined before the assertion, which leaves SetUp on failure. From here on only the test's own
    // thread uses peer_, so it needs no lock.
    thread->join();
    ASSERT_TRUE(writer) << writer.error();
    writer_.emplace(std::move(*writer));
  }
  // Waits about two seconds at most. A time-out, a closed connection and a malformed packet all
  // give an empty result.
  std::optional<Packet> next() {
    for (int i = 0; i < 200; ++i) {
      auto packet = peer_->receive();
      if (packet) return std::move(*packet);
      if (packet.error().status != ReceiveStatus::wouldBlock) return std::nullopt;
      peer_->wait_readable(10ms);
    }
    return std::nullopt;
  }
  // The frame message that follows, skipping and counting buffer announcements.
  wire::Frame next_frame(int* buffers) {
    while (auto packet = next()) {
      if (std::holds_alternative<wire::Buffer>(packet->message)) {
        EXPECT_TRUE(packet->fd);
        ++*buffers;
        continue;
      }
      // A message that is neither Buffer nor Frame makes std::get throw, which fails the test.
      return std::get<wire::Frame>(packet->message);
    }
    ADD_FAILURE() << "no frame";
    return {};
  }
  // Pushes a fresh 64x32 surface. Code 0 marks an empty ring and cannot be confused with the
  // negative codes the tests expect.
  std::expected<Push, PushError> push_new() {
    auto lease = writer_->acquire(64, 32);
    if (!lease) return std::unexpected(PushError{0, "no surface"});
    return writer_->push(std::move(*lease), 0);
  }

  // Members are destroyed in reverse order, so the writer and sockets go before the folder that
  // holds the socket file.
  test_support::CameraFolder folder_;
  base::OwnedFd listener_;
  std::optional<PacketSocket> peer_;
  std::optional<SinkWriter> writer_;
};

// The welcome announced room for 2, so the third push is dropped.
TEST_F(FakeDaemon, FullQueueDropsUntilTheDaemonTakesAFrame) {
  EXPECT_EQ(writer_->queueCapacity(), 2);
  EXPECT_EQ(push_new(), Push::queued);
  EXPECT_EQ(push_new(), Push::queued);
  EXPECT_EQ(writer_->queueCount(), 2);
  EXPECT_EQ(push_new(), Push::dropped);
  int buffers = 0;
  const auto first = next_frame(&buffers);
  next_frame(&buffers);
  EXPECT_EQ(buffers, 2);
  ASSERT_TRUE(peer_->send(wire::Taken{first.id}));
  // Both frames were read but only one was reported as taken, and the count falls from 2 to 1. It
  // is the Taken message that makes room, not the reading.
  EXPECT_EQ(writer_->queueCount(), 1);
  EXPECT_EQ(push_new(), Push::queued);
}

// Separates two answers of the daemon: Taken makes room in the queue, while Release gives the
// surface back to the ring. A frame's id is the identity of its surface, which is how the returned
// one is recognised.
TEST_F(FakeDaemon, EachMemfdIsHandedOverOnceAndComesBackOnRelease) {
  int buffers = 0;
  // Six surfaces go out and stay with the daemon: the ring is empty.
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < SurfaceRing::depth; ++i) {
    ASSERT_EQ(push_new(), Push::queued) << i;
    ids.push_back(next_frame(&buffers).id);
    // Without this the queue of 2 would be full at the third push, long before the ring is empty.
    ASSERT_TRUE(peer_->send(wire::Taken{ids.back()}));
  }
  EXPECT_EQ(buffers, 6);
  EXPECT_FALSE(writer_->acquire(64, 32));
  // One comes back; pushing it again names it without a new descriptor.
  ASSERT_TRUE(peer_->send(wire::Release{ids[2]}));
  // Nothing waits between the release and this call, so acquire itself has to pick up the pending
  // message.
  auto lease = writer_->acquire(64, 32);
  ASSERT_TRUE(lease);
  EXPECT_EQ((*lease)->identity(), ids[2]);
  ASSERT_EQ(writer_->push(std::move(*lease), 5), Push::queued);
  const auto again = next_frame(&buffers);
  // Still 6: the daemon already has this memfd, so no second announcement came before the frame.
  EXPECT_EQ(buffers, 6);
  EXPECT_EQ(again.id, ids[2]);
  EXPECT_EQ(again.timeNs, 5U);
}

// The first three pushes each have one bad argument: an odd width of 63 (-3), no pixels (-2), and
// a stride of 252 where a row needs 64 * 4 = 256 (-4).
TEST_F(FakeDaemon, RefusalAndDaemonGoneAreErrors) {
  std::vector<std::uint8_t> pixels(64 * 32 * 4);
  auto bad = writer_->pushBytes(pixels.data(), 63, 32, 64 * 4, 0);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().code, -3);
  EXPECT_EQ(writer_->pushBytes(nullptr, 64, 32, 256, 0).error().code, -2);
  EXPECT_EQ(writer_->pushBytes(pixels.data(), 64, 32, 252, 0).error().code, -4);

  ASSERT_EQ(writer_->pushBytes(pixels.data(), 64, 32, 256, 0), Push::queued);
  ASSERT_TRUE(peer_->send(wire::Refused{-4}));
  // The writer now finds a refusal followed by a closed connection. It must report the refusal's
  // -4, not the -6 of a plain loss.
  peer_.reset();
  auto refused = push_new();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, -4);
  EXPECT_EQ(refused.error().message, "frame refused: badStride");
  EXPECT_FALSE(writer_->connected());
}

TEST_F(FakeDaemon, DaemonGoneWithoutRefusal) {
  peer_.reset();
  auto lost = push_new();
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error().code, -6);
  EXPECT_EQ(lost.error().message, "camera closed the connection");
}

// A daemon that froze: its socket listens but never accepts, and its queue of
// waiting connections is full.
class FrozenListener : public ::testing::Test {
 protected:
  // Uses raw calls instead of listen_at because the backlog has to be as small as possible, and
  // listen_at asks for 16.
  void SetUp() override {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, folder_.socket().c_str(), sizeof(addr.sun_path) - 1);
    listener_ = base::OwnedFd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    ASSERT_EQ(bind(listener_.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener_.get(), 0), 0);
    while (true) {
      // Non-blocking, so a full backlog shows as EAGAIN here instead of hanging the set-up.
      base::OwnedFd waiting(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
      if (::connect(waiting.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ASSERT_EQ(errno, EAGAIN);
        break;
      }
      waiting_.push_back(std::move(waiting));
    }
  }

  test_support::CameraFolder folder_;
  base::OwnedFd listener_;
  std::vector<base::OwnedFd> waiting_;
};

TEST_F(FrozenListener, EveryClientGivesUpWithinItsTimeLimit) {
  const auto socket = folder_.socket();
  struct Case {
    const char* who;
    std::function<std::optional<std::string>()> connect;
  };
  // Generic, because the three calls return different value types but all carry their error as
  // text.
  auto failure = [](const auto& result) -> std::optional<std::string> {
    if (result) return std::nullopt;
    return result.error();
  };
  const Case cases[] = {
      {"writer", [&] { return failure(SinkWriter::connect(socket, 300ms)); }},
      {"reader", [&] { return failure(SourceReader::connect(socket, 300ms)); }},
      {"property query", [&] { return failure(query_properties(socket, 300ms)); }},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const auto error = c.connect();
    ASSERT_TRUE(error) << c.who << " connected to a listener that never accepts";
    // The prefix comes from PacketSocket::connect, so it shows that the client gave up while
    // connecting and not later, while waiting for an answer.
    EXPECT_TRUE(error->starts_with("connect ")) << c.who << ": " << *error;
    // Much looser than the 300 ms limit, to allow for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << c.who;
  }
}

// The stop may arrive before or during the query. Either way Deadline::passed turns true, and a
// blocked connect looks again after at most 50 ms, so the 60 s limit plays no part.
TEST_F(FrozenListener, AStopRequestEndsAQueryLongBeforeItsTimeOut) {
  std::stop_source stop;
  auto stopper = base::spawn_thread("stopper", [&] { stop.request_stop(); });
  ASSERT_TRUE(stopper);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(query_properties(folder_.socket(), 60s, stop.get_token()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  stopper->join();
}

}  // namespace
}  // namespace camcore
