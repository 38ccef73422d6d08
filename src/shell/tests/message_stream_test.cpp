/*
 * Checks a stream of messages over a socket pair: every message is written behind a four-byte
 * length, and the stream ends once its reader is closed or leaves a message untaken too long. The
 * tests hold both ends, sending through one and reading raw bytes from the other with a polling
 * helper. The last test gets its stream from a command's answer, where opening the stream uses up
 * the one reply.
 */
#include "shell/message_stream.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "shell/command.hpp"

namespace shell {
namespace {

using namespace std::chrono_literals;

// What `fd` holds, waiting up to `wait` for its first byte; empty when nothing came.
std::vector<std::uint8_t> read_available(int fd, std::chrono::milliseconds wait = 2000ms) {
  std::vector<std::uint8_t> got;
  std::uint8_t chunk[4096];
  // Only the first poll waits; after the first chunk the timeout is 0, so the loop drains what is
  // there and returns.
  for (int timeout = static_cast<int>(wait.count());; timeout = 0) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, timeout) <= 0) return got;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return got;
    got.insert(got.end(), chunk, chunk + n);
  }
}

TEST(MessageStream, EachMessageGoesWholeBehindItsLength) {
  auto pair = MessageStream::open_pair();
  ASSERT_TRUE(pair);
  auto& [messages, reader] = *pair;
  // Empty, small, and more than the socket holds at once.
  const std::vector<std::vector<std::uint8_t>> sent = {{}, {7, 8, 9}, std::vector<std::uint8_t>(600'000, 0xA5), {1}};
  std::vector<std::uint8_t> expected;
  for (const auto& message : sent) {
    // The length goes out lowest byte first: 600000 is 0x927C0, so its prefix is C0 27 09 00. The
    // empty message is just four zero bytes.
    for (int i = 0; i < 4; ++i) expected.push_back(static_cast<std::uint8_t>(message.size() >> (8 * i)));
    expected.insert(expected.end(), message.begin(), message.end());
  }
  std::vector<std::uint8_t> got;
  // The reader needs its own thread, because sending the large message fills the socket and cannot
  // finish until someone takes bytes out.
  std::thread page([&, fd = reader.get()] {
    while (got.size() < expected.size()) {
      const auto more = read_available(fd);
      // Two seconds of silence end the thread, so a lost message fails the comparison instead of
      // hanging the join.
      if (more.empty()) return;
      got.insert(got.end(), more.begin(), more.end());
    }
  });
  for (const auto& message : sent) EXPECT_TRUE(messages.send(message));
  page.join();
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(messages.open());
}

TEST(MessageStream, EndsOnceThePageStopsReading) {
  auto pair = MessageStream::open_pair();
  ASSERT_TRUE(pair);
  auto& [messages, reader] = *pair;
  reader.reset();
  EXPECT_FALSE(messages.open());
  EXPECT_FALSE(messages.send(std::vector<std::uint8_t>{1}));
}

TEST(MessageStream, AMessageThePageLeavesUntakenEndsTheStream) {
  auto pair = MessageStream::open_pair();
  ASSERT_TRUE(pair);
  auto& [messages, reader] = *pair;
  // Far more than the socket holds, and nobody reads.
  EXPECT_FALSE(messages.send(std::vector<std::uint8_t>(8u << 20, 1), 20ms));
  // The timeout ends the whole stream, not just the one message: even a single byte is refused
  // afterwards.
  EXPECT_FALSE(messages.open());
  EXPECT_FALSE(messages.send(std::vector<std::uint8_t>{1}));
}

TEST(MessageStream, AnAnswerOpensOneStreamAndGivesThePageItsReadingEnd) {
  std::vector<Reply> replies;
  auto answer = std::make_shared<Answer>([&](Reply reply) { replies.push_back(std::move(reply)); });
  auto messages = answer->open_stream();
  ASSERT_TRUE(messages);
  EXPECT_FALSE(answer->open_stream());  // answered already
  EXPECT_FALSE(answer->resolve_json("null"));
  ASSERT_EQ(replies.size(), 1u);
  const auto* stream = std::get_if<StreamAnswer>(&replies[0]);
  ASSERT_TRUE(stream && stream->body && *stream->body);
  ASSERT_TRUE(messages->send(std::vector<std::uint8_t>{42}));
  EXPECT_EQ(read_available(stream->body->get()), (std::vector<std::uint8_t>{1, 0, 0, 0, 42}));
  // Closing the reading end is how the sender learns that the page has gone.
  stream->body->reset();
  EXPECT_FALSE(messages->open());
}

}  // namespace
}  // namespace shell
