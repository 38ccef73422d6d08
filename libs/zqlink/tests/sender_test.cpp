// The sender on loopback, its advert left out (no multicast leaves a test
// except inside namespaces of its own: see advert_test.cpp).
#include "zqlink/sender.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mman.h>

#include <chrono>
#include <thread>

#include "receiver.hpp"
#include "test_support/log_lines.hpp"

namespace zqlink::sender {
namespace {

using namespace std::chrono_literals;
using zqlink::testing::hello;
using zqlink::testing::Receiver;

constexpr std::uint32_t kWidth = 1080;
constexpr std::uint32_t kHeight = 1920;

Options without_advert(std::chrono::milliseconds io_timeout = 5s) {
  return {io_timeout, [] { return std::unexpected(std::string("no daemon here")); }};
}

std::shared_ptr<ZqlinkSender> started(std::chrono::milliseconds io_timeout = 5s) {
  auto sender = ZqlinkSender::start("Studio One", without_advert(io_timeout));
  if (!sender) throw std::runtime_error(sender.error());
  return *sender;
}

template <typename Condition>
bool eventually(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The bytes of a full-size frame, each frame's differing.
std::vector<std::uint8_t> picture(std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(std::size_t{kWidth} * kHeight * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 4093) bytes[i] = static_cast<std::uint8_t>(seed + i);
  return bytes;
}

// A greeting answered does not yet mean the receiver's channel is listed.
void await_receivers(const ZqlinkSender& sender, std::size_t count) {
  ASSERT_TRUE(eventually([&] { return sender.receivers() == count; }));
}

void send_one(ZqlinkSender& sender, std::uint64_t stamp) {
  const auto bytes = picture(static_cast<std::uint8_t>(stamp));
  sender.send(protocol::kBgra, kWidth, kHeight, stamp, bytes);
}

TEST(SenderHello, EachHelloIsAnsweredOrEndsOnlyItsClient) {
  test_support::LogLines log;
  auto sender = started(300ms);

  Receiver accepted(sender->port());
  EXPECT_EQ(accepted.greet(1), 0);

  Receiver newer(sender->port());
  EXPECT_EQ(newer.greet(2), 1);
  EXPECT_TRUE(newer.ended());

  // The longest tail is read in full before the answer.
  Receiver long_tail(sender->port());
  const auto full = hello(1, 65535);
  long_tail.write(std::span(full).first(full.size() - 1));
  pollfd early{long_tail.socket().fd(), POLLIN, 0};
  EXPECT_EQ(poll(&early, 1, 100), 0) << "answered before the whole hello came";
  long_tail.write(std::span(full).last(1));
  EXPECT_EQ(long_tail.status(), 0);

  struct Refused {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Refused refused[] = {
      {"a wrong magic", hello(1, 0, "ZQLX")},
      {"a short hello", {'Z', 'Q', 'L'}},
      {"a silent receiver", {}},
  };
  for (const auto& r : refused) {
    Receiver bad(sender->port());
    bad.write(r.bytes);
    EXPECT_TRUE(bad.ended()) << r.what;
  }
  std::string text;
  EXPECT_TRUE(eventually([&] {
    text += log.take();
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find("zqlink: client ended (read client hello)\n", at)) != std::string::npos; ++at)
      ++count;
    return count == 3 && text.find("zqlink: client ended (unsupported client version 2)\n") != std::string::npos;
  }));

  // The clients that were refused took nothing from the one accepted.
  await_receivers(*sender, 2);  // the first and the long tail
  send_one(*sender, 1);
  EXPECT_TRUE(accepted.frame());
}

TEST(SenderFrames, EveryReceiverGetsEachFrameWithItsHeader) {
  auto sender = started();
  Receiver first(sender->port()), second(sender->port());
  ASSERT_EQ(first.greet(), 0);
  ASSERT_EQ(second.greet(), 0);
  await_receivers(*sender, 2);
  for (std::uint64_t stamp = 10; stamp < 14; ++stamp) {
    const auto bytes = picture(static_cast<std::uint8_t>(stamp));
    sender->send(protocol::kBgra, kWidth, kHeight, stamp, bytes);
    for (Receiver* r : {&first, &second}) {
      auto frame = r->frame();
      ASSERT_TRUE(frame);
      EXPECT_EQ(frame->header, protocol::encode_header({protocol::kBgra, kWidth, kHeight, stamp,
                                                        static_cast<std::uint32_t>(bytes.size())}));
      EXPECT_TRUE(frame->payload == bytes) << "frame " << stamp;
    }
  }
}

TEST(SenderFrames, AReceiverThatReadsNothingLosesFramesAndIsDroppedWhileTheOtherGetsAll) {
  test_support::LogLines log;
  auto sender = started(300ms);
  Receiver stalled(sender->port()), reading(sender->port());
  ASSERT_EQ(stalled.greet(), 0);
  ASSERT_EQ(reading.greet(), 0);
  await_receivers(*sender, 2);

  // The stalled one's socket fills, its write blocks past the time-out and
  // it ends; the reading one gets every frame meanwhile.
  std::uint64_t sent = 0;
  std::string text;
  for (std::uint64_t stamp = 100; text.find("zqlink: client ended (") == std::string::npos; ++stamp) {
    ASSERT_LT(stamp, 100'000u) << "the stalled receiver was never dropped";
    const auto bytes = picture(static_cast<std::uint8_t>(stamp));
    sender->send(protocol::kBgra, kWidth, kHeight, stamp, bytes);
    ++sent;
    auto frame = reading.frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->header[13], static_cast<std::uint8_t>(stamp));
    text += log.take();
  }
  // What reached the stalled one before it ended: fewer frames than were sent.
  std::uint64_t drained = 0;
  while (stalled.frame()) ++drained;
  EXPECT_LT(drained, sent);
  EXPECT_TRUE(stalled.ended());
  // Dropped from the list by the next frame, which the reading one still gets.
  send_one(*sender, 7);
  EXPECT_TRUE(reading.frame());
  EXPECT_EQ(sender->receivers(), 1u);
}

TEST(SenderClients, TheNinthConnectionIsClosedWithoutAReply) {
  auto sender = started();
  std::vector<std::unique_ptr<Receiver>> eight;
  for (int i = 0; i < kMaxClients; ++i) {
    eight.push_back(std::make_unique<Receiver>(sender->port()));
    ASSERT_EQ(eight.back()->greet(), 0);
  }
  Receiver ninth(sender->port());
  EXPECT_FALSE(ninth.status());
  // One leaving makes room again, once a frame written to it fails (the
  // sender reads nothing after the hello, so only writing finds it gone).
  eight.pop_back();
  const std::uint8_t tiny[16] = {};
  EXPECT_TRUE(eventually([&] {
    sender->send(protocol::kBgra, 2, 2, 1, tiny);
    Receiver again(sender->port());
    return again.greet() == 0;
  }));
}

TEST(SenderClients, WithNoReceiverSendReadsNothing) {
  auto sender = started();
  // Bytes that fault when read: a copy would crash the test.
  const std::size_t size = std::size_t{kWidth} * kHeight * 4;
  void* unreadable = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(unreadable, MAP_FAILED);
  const std::span<const std::uint8_t> bytes{static_cast<const std::uint8_t*>(unreadable), size};
  sender->send(protocol::kBgra, kWidth, kHeight, 1, bytes);
  // A connection still in its hello is no receiver yet.
  Receiver greeting(sender->port());
  const auto part = hello(1, 4);
  greeting.write(std::span(part).first(6));
  sender->send(protocol::kBgra, kWidth, kHeight, 2, bytes);
  munmap(unreadable, size);
}

TEST(SenderStop, StoppingEndsEveryReceiverAndLaterFramesGoNowhere) {
  auto sender = started();
  Receiver streaming(sender->port()), greeting(sender->port());
  ASSERT_EQ(streaming.greet(), 0);
  await_receivers(*sender, 1);
  const auto part = hello(1, 4);
  greeting.write(std::span(part).first(3));  // still in its hello

  sender->stop();
  EXPECT_TRUE(streaming.ended());
  EXPECT_TRUE(greeting.ended());
  EXPECT_EQ(sender->receivers(), 0u);
  send_one(*sender, 2);
  // The listener is closed.
  auto address = show_link::net::Address::parse("127.0.0.1:" + std::to_string(sender->port()));
  EXPECT_FALSE(show_link::net::Socket::connect(*address, 2s));
  sender->stop();
}

TEST(SenderStart, AnAdvertThatCannotStartIsLoggedAndReceiversAreStillServed) {
  test_support::LogLines log;
  auto sender = started();
  EXPECT_EQ(log.take(), "zqlink: mDNS advertise failed (mDNS daemon); USB/manual still works\n");
  Receiver receiver(sender->port());
  ASSERT_EQ(receiver.greet(), 0);
  await_receivers(*sender, 1);
  send_one(*sender, 1);
  EXPECT_TRUE(receiver.frame());
}

}  // namespace
}  // namespace zqlink::sender
