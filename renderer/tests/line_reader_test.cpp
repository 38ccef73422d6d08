/*
 * Checks how LineReader cuts a stream into pieces that keep their line feed, including an
 * unfinished last line and a line longer than the limit. Both tests go through pieces_of, where a
 * thread writes to a pipe while the test reads until the closed write end ends the stream.
 */
#include "renderer/line_reader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

namespace renderer {
namespace {

// Feeds `input` through a pipe and collects every piece the reader gives.
std::vector<std::string> pieces_of(const std::string& input, std::size_t limit) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  // Writing needs its own thread: a pipe holds a limited amount, so a long input would block
  // before the reader started.
  std::thread feeder([&] {
    std::string_view rest = input;
    while (!rest.empty()) {
      const ssize_t n = ::write(fds[1], rest.data(), std::min<std::size_t>(rest.size(), 4096));
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fds[1]);
  });
  LineReader reader(fds[0], limit);
  std::vector<std::string> pieces;
  while (auto piece = reader.next()) pieces.push_back(*piece);
  // Joined before the read end closes, since writing to a pipe without a reader raises SIGPIPE.
  feeder.join();
  ::close(fds[0]);
  return pieces;
}

TEST(LineReader, SplitsAtLineFeedsAndKeepsAnUnfinishedLastLine) {
  EXPECT_EQ(pieces_of("a\nbb\r\n\nlast", 100), (std::vector<std::string>{"a\n", "bb\r\n", "\n", "last"}));
  EXPECT_TRUE(pieces_of("", 100).empty());
}

TEST(LineReader, OverLongLinesArriveInPieces) {
  const std::string line(kMostRead + 10, 'x');
  const auto pieces = pieces_of(line + "\nnext\n", kMostRead);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), kMostRead);
  EXPECT_EQ(pieces[1], std::string(10, 'x') + "\n");
  EXPECT_EQ(pieces[2], "next\n");
}

}  // namespace
}  // namespace renderer
