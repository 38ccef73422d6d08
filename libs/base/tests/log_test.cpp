#include "base/log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base {
namespace {

struct Collected {
  std::vector<std::string> lines;
  LogSinkId id = add_log_sink([this](LogLevel level, std::string_view line) {
    lines.push_back(std::string(log_level_text(level)) + " " + std::string(line));
  });
  ~Collected() { remove_log_sink(id); }
};

TEST(Log, EverySinkGetsEachLineInTheOrderTheyWereInstalled) {
  std::vector<std::string> order;
  const LogSinkId first =
      add_log_sink([&](LogLevel, std::string_view line) { order.push_back("1:" + std::string(line)); });
  const LogSinkId second =
      add_log_sink([&](LogLevel, std::string_view line) { order.push_back("2:" + std::string(line)); });
  log_info("a");
  remove_log_sink(first);
  log_error("b");
  remove_log_sink(second);
  log_info("c");
  EXPECT_EQ(order, (std::vector<std::string>{"1:a", "2:a", "2:b"}));
}

TEST(Log, LevelsReachTheSink) {
  Collected collected;
  log_info("started");
  log_error("failed");
  EXPECT_EQ(collected.lines, (std::vector<std::string>{"info started", "error failed"}));
}

TEST(Log, ASinkMayLogAndInstallSinksWithoutDeadlock) {
  Collected collected;
  LogSinkId inner = 0;
  const LogSinkId relay = add_log_sink([&](LogLevel, std::string_view line) {
    if (line == "outer") {
      inner = add_log_sink([](LogLevel, std::string_view) {});
      log_info("relayed");
    }
  });
  log_info("outer");
  remove_log_sink(relay);
  remove_log_sink(inner);
  EXPECT_EQ(collected.lines, (std::vector<std::string>{"info outer", "info relayed"}));
}

}  // namespace
}  // namespace base
