// scenewright as the studio runs it: a child process with piped input and output.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "base/process.hpp"

namespace scenewright {
namespace {

struct Finished {
  std::string out;
  std::optional<int> status;
};

Finished run_with(const std::vector<std::string>& args, const std::string& input) {
  auto child = base::spawn(SCENEWRIGHT, args, {base::Stdio::Pipe, base::Stdio::Pipe, base::Stdio::Null});
  EXPECT_TRUE(child);
  ::signal(SIGPIPE, SIG_IGN);  // a renderer that quits early must not end the test
  if (!input.empty()) {
    EXPECT_EQ(::write(child->stdin_fd(), input.data(), input.size()), ssize_t(input.size()));
  }
  ::close(child->take_stdin());
  Finished finished;
  char buffer[4096];
  for (ssize_t got; (got = ::read(child->stdout_fd(), buffer, sizeof buffer)) > 0;)
    finished.out.append(buffer, static_cast<std::size_t>(got));
  finished.status = child->wait();
  return finished;
}

TEST(Scenewright, UsageErrorsAreOneErrorReply) {
  const auto finished = run_with({"--bogus"}, "");
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.out,
            R"({"error":"usage: scenewright [--list-displays | --headless-frame <out.png> <message-lines.json> [seconds])"
            R"( | --headless-bench <out.png> <message-lines.json> <frames> [seconds]]"})"
            "\n");
}

TEST(Scenewright, SecondsOnTheCommandLine) {
  struct Case {
    const char* seconds;
    const char* reply;
  };
  // A value that underflows to zero (or negative zero) is a number in range.
  for (const Case& c : {Case{"1e-50", "headless rendering is not available in this build"},
                        Case{"-1e-50", "headless rendering is not available in this build"},
                        Case{"-1e-30", "seconds must be a number from 0 up"},
                        Case{"1e39", "seconds must be a number from 0 up"}}) {
    const auto finished = run_with({"--headless-frame", "o.png", "l.json", c.seconds}, "");
    EXPECT_EQ(finished.status, 1) << c.seconds;
    EXPECT_EQ(finished.out, std::string(R"({"error":")") + c.reply + "\"}\n") << c.seconds;
  }
}

TEST(Scenewright, InvalidUtf8OnTheInputBecomesOneReplacementPerMaximalSubpart) {
  const std::string input =
      "{\"battle\":{\"active\":\"a\xE2\x82" "b\"}}\n{\"battle\":{\"active\":\"\xF0\x9F\x98\"}}\n{\"quit\":true}\n";
  const auto finished = run_with({}, input);
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.out,
            "{\"error\":\"bad battle: invalid type: string \\\"a\xEF\xBF\xBD" "b\\\", expected a boolean\"}\n"
            "{\"error\":\"bad battle: invalid type: string \\\"\xEF\xBF\xBD\\\", expected a boolean\"}\n");
}

TEST(Scenewright, RefusedLinesAreAnsweredAndTheQuitLineEndsIt) {
  const std::string input = "\n   \n{}\n[1]\n{\"quit\":true}\n{\"never\":\"read\"}\n";
  const auto begun = std::chrono::steady_clock::now();
  const auto finished = run_with({}, input);
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.out, "{\"error\":\"unknown message\"}\n{\"error\":\"expected a JSON object\"}\n");
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(3));
}

TEST(Scenewright, OverLongLinesGiveTwoReplies) {
  const auto finished = run_with({}, "{\"x\":\"" + std::string(300'000, 'a') + "\"}\n");
  EXPECT_EQ(finished.status, 0);
  EXPECT_TRUE(finished.out.starts_with("{\"error\":\"line too long\"}\n{\"error\":\"bad json: ")) << finished.out;
}

}  // namespace
}  // namespace scenewright
