// Link frames: the length prefix, the size limit, short and interrupted
// streams.
#include "show_link/frame/frame.hpp"

#include <gtest/gtest.h>

#include "script_stream.hpp"
#include "show_link/net/socket.hpp"

namespace show_link::frame {
namespace {

using testing::ScriptStream;

// A pattern rather than one repeated value: filled(3) gives 1, 8, 15. Neighbouring bytes differ
// and the values repeat only after 256, so shifted or swapped bytes are noticed.
std::vector<std::uint8_t> filled(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

struct SizeCase {
  std::size_t size;
  // The length as it must stand at the front of the frame, high byte first.
  std::vector<std::uint8_t> prefix;
};

class FrameSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FrameSizes, WriteOneBufferAndReadBack) {
  const auto payload = filled(GetParam().size);
  ScriptStream stream;
  ASSERT_TRUE(write_frame(stream, payload));
  // Counted on the stream, where a prefix written by itself would show up as a second call.
  EXPECT_EQ(stream.write_calls, 1u) << "length and payload go out from one buffer";
  ASSERT_EQ(stream.written.size(), 2 + payload.size());
  EXPECT_EQ(std::vector(stream.written.begin(), stream.written.begin() + 2), GetParam().prefix);

  // What was written becomes the input, so both directions must agree on the format.
  stream.input = stream.written;
  // For the largest payload this means at least 66 reads, so read_frame has to keep reading until
  // the announced length is there.
  stream.read_slice = 1000;  // the payload arrives in pieces
  const auto read = read_frame(stream);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, payload);
}

// An empty payload is a valid frame, and 65535 is the most two length bytes can express. Size 258
// is 0x0102; its two different bytes would reveal a swapped order.
INSTANTIATE_TEST_SUITE_P(Edges, FrameSizes,
                         ::testing::Values(SizeCase{0, {0x00, 0x00}}, SizeCase{1, {0x00, 0x01}},
                                           SizeCase{258, {0x01, 0x02}}, SizeCase{65535, {0xFF, 0xFF}}));

TEST(WriteFrame, RefusesAPayloadOver65535BytesAndWritesNothing) {
  ScriptStream stream;
  const auto result = write_frame(stream, filled(65536));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "link frame too large");
  EXPECT_EQ(result.error(), std::errc::invalid_argument);
  // The size is checked before anything goes out. A part of a refused frame on the stream would
  // leave the reader waiting for bytes that never come.
  EXPECT_EQ(stream.write_calls, 0u);
}

struct WriteCase {
  const char* name;
  // One entry for each write call in turn: a number is how many bytes the stream takes, an error
  // is what the call returns. After the last entry the stream takes whatever it is offered.
  std::deque<ScriptStream::Result> results;
  std::optional<std::string> error;  // none: the whole frame is written
};

class WriteFrameResults : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteFrameResults, RetryOrFail) {
  ScriptStream stream;
  stream.write_results = GetParam().results;
  const auto payload = filled(100);
  const auto result = write_frame(stream, payload);
  if (!GetParam().error) {
    ASSERT_TRUE(result) << result.error().message();
    // Two length bytes and the 100 of the payload. A retry that started again from the beginning
    // would write more.
    ASSERT_EQ(stream.written.size(), 102u);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), stream.written.begin() + 2));
  } else {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), *GetParam().error);
  }
}

const auto kInterrupted = std::unexpected(std::make_error_code(std::errc::interrupted));
const auto kReset = std::unexpected(std::make_error_code(std::errc::connection_reset));

// In short_writes the first call takes a single byte and so splits the length prefix; 1 + 50 + 10
// leaves 41 of the 102 bytes for a last call. An interruption is retried from where the frame
// stood. A write that takes 0 bytes ends in an error, because repeating it could go on for ever,
// and a reset is handed on with the system's own text.
INSTANTIATE_TEST_SUITE_P(
    Streams, WriteFrameResults,
    ::testing::Values(WriteCase{"interrupted_then_whole", {kInterrupted, kInterrupted}, std::nullopt},
                      WriteCase{"short_writes", {1, 50, 10}, std::nullopt},
                      WriteCase{"interrupted_mid_frame", {30, kInterrupted}, std::nullopt},
                      WriteCase{"takes_no_bytes", {20, 0}, "failed to write whole buffer"},
                      WriteCase{"reset", {kReset}, std::make_error_code(std::errc::connection_reset).message()}),
    [](const auto& info) { return info.param.name; });

struct ReadCase {
  const char* name;
  std::vector<std::uint8_t> input;
};

class ReadFrameEnds : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFrameEnds, EndOfStreamBeforeTheWholeFrame) {
  ScriptStream stream;
  stream.input = GetParam().input;
  const auto result = read_frame(stream);
  ASSERT_FALSE(result);
  // The stream ending before the first byte gives the same error as ending in the middle of a
  // frame.
  EXPECT_EQ(result.error(), make_error_code(Errc::UnexpectedEof));
}

// The three ends are before the prefix, inside it, and inside the payload, where the prefix
// announces 3 bytes and 2 follow.
INSTANTIATE_TEST_SUITE_P(Short, ReadFrameEnds,
                         ::testing::Values(ReadCase{"nothing", {}}, ReadCase{"one_length_byte", {0x00}},
                                           ReadCase{"payload_cut", {0x00, 0x03, 0xAA, 0xBB}}),
                         [](const auto& info) { return info.param.name; });

TEST(ReadFrame, SocketTimeOutPassesUpUnchanged) {
  auto ends = net::Socket::pair();
  ASSERT_TRUE(ends);
  // The other end stays open and silent, so the read can finish only by timing out, not by
  // reaching an end of stream.
  ASSERT_TRUE(ends->first.set_read_timeout(std::chrono::milliseconds(20)));
  const auto result = read_frame(ends->first);
  ASSERT_FALSE(result);
  // The caller must be able to tell a time-out from a closed stream, so read_frame may not turn it
  // into UnexpectedEof.
  EXPECT_EQ(result.error(), std::errc::resource_unavailable_try_again);
}

// The main thread writes on one handle while another thread reads the echoes on its duplicate. If
// nobody read during the writing, the peer could block on its echo and this side on its next frame
// as soon as the socket buffers were full.
TEST(Frames, ReadAndWriteAtOnceOnTwoHandlesOfOneSocket) {
  auto ends = net::Socket::pair();
  ASSERT_TRUE(ends);
  auto reader = ends->first.duplicate();
  ASSERT_TRUE(reader);
  const auto big = filled(65535);
  std::thread peer([&] {
    for (int i = 0; i < 4; ++i) {
      auto got = read_frame(ends->second);
      ASSERT_TRUE(got);
      ASSERT_TRUE(write_frame(ends->second, *got));
    }
  });
  std::thread echo_reader([&] {
    for (int i = 0; i < 4; ++i) {
      const auto got = read_frame(*reader);
      ASSERT_TRUE(got);
      EXPECT_EQ(*got, big);
    }
  });
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(write_frame(ends->first, big));
  // Both threads use the sockets and the payload by reference, so they must end before those go
  // out of scope.
  peer.join();
  echo_reader.join();
}

}  // namespace
}  // namespace show_link::frame
