// The sound inlet on loopback: its hellos, where it takes datagrams from, and
// the ask that tells the Stage where to send.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "show_link/media/inlet.hpp"
#include "show_link/testing/sound_sender.hpp"
#include "test_support/held_clock.hpp"

namespace show_link::media {
namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;
using testing::SoundSender;

// The hellos a stage socket hears: all 38 bytes, kind 0, seq 0, 1, 2 ...
class Hellos {
 public:
  // The key must be the one the inlet put in its ask, or no hello can be opened.
  explicit Hellos(const MediaKey& key) : seal_(key) {}
  // Whether the next datagram waiting is the next hello.
  bool next_from(const SoundSender& stage) {
    const auto datagram = stage.receive(2s);
    // The exact minimum size leaves room for the header and tag and nothing else.
    if (!datagram || datagram->size() != kDatagramMin) return false;
    std::array<std::uint8_t, kFragmentMax> plain{};
    const auto opened = seal_.open(*datagram, plain);
    // The expected seq advances only when the kind is right, because the conditions are evaluated
    // from left to right and stop at the first that fails.
    return opened && opened->header.kind == 0 && opened->header.seq == seq_++ && opened->plaintext.empty();
  }

 private:
  Seal seal_;
  std::uint32_t seq_ = 0;
};

// Time is held by the test, so the schedule is checked to the millisecond without real waiting.
// The inlet sends its hellos from within recv, which is why each step of the clock is followed by
// a recv whose result is dropped.
TEST(Inlet, SendsHellosOnItsScheduleAndATakenAskMovesTheNext) {
  struct Row {
    const char* name;
    bool ask_taken;
  };
  for (const Row row : {Row{"taken", true}, Row{"refused", false}}) {
    SCOPED_TRACE(row.name);
    const auto time = std::make_shared<test_support::HeldClock>();
    SoundSender stage(MediaKey{}, net::Address::loopback(9));
    auto inlet = Inlet::open(stage.local(), time);
    ASSERT_TRUE(inlet) << inlet.error();
    Hellos hellos(inlet->ask(true, false).key);
    if (row.ask_taken) {
      // Called before the first recv, this puts the first hello off to 50 ms. In the other row
      // nothing is set, and the first recv sends a hello at once.
      inlet->hello_in(50ms);
      (void)inlet->recv(1ms);
      time->advance(49ms);
      (void)inlet->recv(1ms);
      EXPECT_FALSE(stage.pending()) << "no hello before 50 ms after a taken ask";
      time->advance(1ms);
    }
    (void)inlet->recv(1ms);
    EXPECT_TRUE(hellos.next_from(stage));
    // One millisecond short of the regular 500 ms; the next step completes it.
    time->advance(499ms);
    (void)inlet->recv(1ms);
    EXPECT_FALSE(stage.pending());
    time->advance(1ms);
    (void)inlet->recv(1ms);
    EXPECT_TRUE(hellos.next_from(stage)) << "500 ms after the last";
    // Times here count from the first hello. The second went out at 500 ms, so this is 800 ms; the
    // ask moves the next hello from 1000 ms to 850 ms.
    time->advance(300ms);
    inlet->hello_in(50ms);  // an ask taken at 800 ms
    (void)inlet->recv(1ms);
    EXPECT_FALSE(stage.pending());
    time->advance(50ms);
    (void)inlet->recv(1ms);
    EXPECT_TRUE(hellos.next_from(stage)) << "50 ms after the taken ask, before the 500 ms one";
  }
}

TEST(Inlet, TakesDatagramsFromThePeersAddressOnAnyPortOnly) {
  SoundSender peer(MediaKey{}, net::Address::loopback(9));
  auto inlet = Inlet::open(peer.local());
  ASSERT_TRUE(inlet) << inlet.error();
  const MediaAsk ask = inlet->ask(true, false);
  const auto to = net::Address::loopback(ask.port);
  // Has the right key and port and differs only in its IP address, so a refusal can come from
  // nothing but the address.
  const SoundSender foreign(ask.key, to, "127.0.0.2");
  const SoundSender other_port(ask.key, to, "127.0.0.1");
  const auto message = testing::audio_block(48000, 2, std::vector<float>{0.1F, 0.2F});

  foreign.send(other_port.message(1, 1, message).front());
  std::optional<Message> got;
  // The loop ends as soon as the datagram is counted. The deadline also covers the second loop
  // below, so the two together wait about five seconds at most.
  const auto deadline = steady_clock::now() + 5s;
  while (inlet->foreign() == 0 && steady_clock::now() < deadline) got = inlet->recv(20ms);
  EXPECT_FALSE(got);
  EXPECT_EQ(inlet->foreign(), 1u);

  // Uses seq 2 so that the message handed out cannot be confused with the foreign one, which had
  // seq 1.
  other_port.send(other_port.message(1, 2, message).front());
  got.reset();
  while (!got && steady_clock::now() < deadline) got = inlet->recv(20ms);
  ASSERT_TRUE(got) << "the peer's IP address on another port is the Stage";
  EXPECT_EQ(got->seq, 2u);
  EXPECT_EQ(inlet->foreign(), 1u);
  // The foreign datagram was turned away before the inbox; had it got in, two messages would have
  // been delivered.
  EXPECT_EQ(inlet->inbox().track(1).counters.delivered, 1u);
  EXPECT_EQ(inlet->receive_errors(), 0u);
}

TEST(Inlet, AsksWithItsKeyPortAndWidenedBuffer) {
  SoundSender peer(MediaKey{}, net::Address::loopback(9));
  auto first = Inlet::open(peer.local());
  auto second = Inlet::open(peer.local());
  ASSERT_TRUE(first && second);
  const MediaAsk ask = first->ask(true, false);
  EXPECT_TRUE(ask.audio);
  EXPECT_FALSE(ask.video);
  EXPECT_NE(ask.port, 0);
  EXPECT_NE(ask.key, second->ask(true, false).key) << "each inlet draws its own key";
  EXPECT_NE(ask.port, second->ask(true, false).port);
  // The key belongs to the inlet and not to the single ask, so asking again, even with other
  // flags, must not change it.
  EXPECT_EQ(first->ask(false, false).key, ask.key);

  // The buffer the system gives a fresh socket widened the same way.
  const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(probe, 0);
  // The system may grant another size than the one asked for, so the ask is compared with what
  // this machine gives and not with a constant.
  const BufferSizes sizes = widen(probe);
  ::close(probe);
  EXPECT_EQ(ask.rcvbuf, sizes.receive);
  EXPECT_GE(sizes.receive, 65536u);
  EXPECT_GE(sizes.send, 65536u);
}

TEST(Inlet, DoesNotOpenWithoutARandomKey) {
  SoundSender peer(MediaKey{}, net::Address::loopback(9));
  const auto inlet = Inlet::open(peer.local(), base::system_clock(),
                                 []() -> std::expected<MediaKey, std::error_code> {
                                   // Stands in for the random source and fails. The inlet must
                                   // report that instead of opening with a predictable key.
                                   return std::unexpected(std::make_error_code(std::errc::function_not_supported));
                                 });
  ASSERT_FALSE(inlet);
  // The prefix names the step that failed; the cause is expected after it.
  EXPECT_TRUE(inlet.error().starts_with("os random source: ")) << inlet.error();
}

}  // namespace
}  // namespace show_link::media
