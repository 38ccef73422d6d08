/*
 * Starts real programs through spawn and checks their pipes, arguments, session and exit status.
 * Each test picks for the three standard streams whether they are piped or null, reads the output
 * to its end, and then waits for the child.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/process.hpp"

namespace base {
namespace {

// Reads until every write end of the pipe is closed, so it returns only once the child has
// finished with that stream. A read error ends the loop as well, with the text gathered so far.
std::string read_all(int fd) {
  std::string text;
  char buffer[256];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

TEST(Spawn, PipesBothWaysWithoutAShell) {
  auto child = spawn("cat", {}, {Stdio::Pipe, Stdio::Pipe, Stdio::Null});
  ASSERT_TRUE(child) << child.error();
  const std::string text = "hello; $(not run)\n";
  ASSERT_EQ(::write(child->stdin_fd(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(child->take_stdin());
  // cat goes on until its input ends, so without the close above this read would never return.
  EXPECT_EQ(read_all(child->stdout_fd()), text);
  EXPECT_EQ(child->wait(), 0);
  EXPECT_EQ(child->wait(), std::nullopt) << "reaped once";
}

TEST(Spawn, ArgumentsArePassedVerbatim) {
  auto child = spawn("printf", {"%s|", "a b", "; echo no"}, {Stdio::Null, Stdio::Pipe, Stdio::Null});
  ASSERT_TRUE(child);
  // printf repeats its format for each argument, so the bars show where one argument ends: the
  // blank did not split the first, and the semicolon started no second command.
  EXPECT_EQ(read_all(child->stdout_fd()), "a b|; echo no|");
  EXPECT_EQ(child->wait(), 0);
}

TEST(Spawn, StandardErrorHasAPipeOfItsOwn) {
  auto child = spawn("sh", {"-c", "echo out; echo err >&2"}, {Stdio::Null, Stdio::Pipe, Stdio::Pipe});
  ASSERT_TRUE(child);
  // Taking the descriptor moves it to the test, which closes it; the child object then reports -1.
  const int err = child->take_stderr();
  EXPECT_EQ(child->stderr_fd(), -1);
  EXPECT_EQ(read_all(child->stdout_fd()), "out\n");
  EXPECT_EQ(read_all(err), "err\n");
  ::close(err);
  EXPECT_EQ(child->wait(), 0);
}

TEST(Spawn, ANewSessionIsLedByTheChild) {
  for (const bool own : {false, true}) {
    SpawnOptions options{Stdio::Null, Stdio::Pipe, Stdio::Null};
    options.new_session = own;
    // $$ is the shell's own process number, and "sid=" prints its session number without a header.
    // A session's number is the process number of its leader, so the two are equal only when the
    // child leads.
    auto child = spawn("sh", {"-c", "ps -o sid= -p $$"}, options);
    ASSERT_TRUE(child) << child.error();
    const std::string sid = read_all(child->stdout_fd());
    const pid_t session = static_cast<pid_t>(std::stol(sid));
    EXPECT_EQ(session == child->pid(), own) << sid;
    EXPECT_EQ(child->wait(), 0);
  }
}

TEST(Spawn, MissingProgramIsAnError) {
  auto child = spawn("/nonexistent/program", {}, {Stdio::Pipe, Stdio::Pipe, Stdio::Null});
  ASSERT_FALSE(child);
  // A program that cannot be started is reported by spawn itself, not later as an exit status.
  EXPECT_NE(child.error().find("No such file"), std::string::npos) << child.error();
}

TEST(Spawn, KillEndsAChildThatIgnoresItsInput) {
  auto child = spawn("sleep", {"30"}, {Stdio::Pipe, Stdio::Null, Stdio::Null});
  ASSERT_TRUE(child);
  EXPECT_EQ(child->try_wait(), std::nullopt);
  child->kill();
  // Death by a signal is reported as 128 plus its number, as shells do: SIGKILL is 9, giving 137.
  EXPECT_EQ(child->wait(), 128 + 9);
}

}  // namespace
}  // namespace base
