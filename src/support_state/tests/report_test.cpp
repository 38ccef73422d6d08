#include "support_state/report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.hpp"
#include "crashlog/crashlog.hpp"
#include "json/write.hpp"
#include "support_state/errors.hpp"
#include "support_state/tee.hpp"
#include "support_state/ui.hpp"

namespace support_state {
namespace {

TEST(Ui, KeepsOnlyTheFixedNamesExactly) {
  EXPECT_EQ(reduce_ui("library", "live", true), (Ui{"library", "live", true}));
  EXPECT_EQ(reduce_ui("monitor", "creating", false), (Ui{"monitor", "creating", false}));
  EXPECT_EQ(reduce_ui("Library", "creating ", false), (Ui{"create", "idle", false}));
  EXPECT_EQ(reduce_ui("", "LIVE", true), (Ui{"create", "idle", true}));

  UiState state;
  const Ui before = state.now();
  EXPECT_EQ(state.store(Ui{"sound", "live", true}), before.chat_open);
  EXPECT_EQ(state.now(), (Ui{"sound", "live", true}));
  EXPECT_TRUE(state.store(before));
}

TEST(Versions, AppVersionKeepsTwoToFourNumericParts) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"1.4.0-beta.2", "1.4.0"}, {"1.2", "1.2"},         {"1.2.3.4", "1.2.3.4"}, {"1.2.3+build.7", "1.2.3"},
      {"1.2.3.4.5", "0.0"},      {"1234567.0", "0.0"},   {"123456.0", "123456.0"}, {"1", "0.0"},
      {"1..2", "0.0"},           {"1.x", "0.0"},         {"", "0.0"},             {"-1.2", "0.0"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(app_version(in), out) << in;
}

TEST(Versions, OsVersionIsFilteredCutAndTrimmed) {
  EXPECT_EQ(os_version_text("14.5\n"), "14.5");
  EXPECT_EQ(os_version_text("  12 (bookworm) "), "12 (bookworm)");
  EXPECT_EQ(os_version_text("\n\t\"\u00e9"), "unknown");
  EXPECT_EQ(os_version_text(""), "unknown");
  const std::string seventy = std::string(60, 'a') + "0123456789";
  EXPECT_EQ(os_version_text(seventy), seventy.substr(0, 64));
  EXPECT_EQ(os_version_text("1;2;3"), "123");
}

TEST(Errors, ErrorLinesBeginWithTheirWord) {
  const std::pair<std::string_view, bool> cases[] = {
      {"error boom", true},        {"panic at x", true},       {"unhandledrejection y", true},
      {"page window=main error boom", true},                   {"page window=pop-chat panic now", true},
      {"error: boom", false},      {"Error boom", false},      {"panic", false},
      {"page window=main", false}, {"page window=main note error boom", false}, {"x error boom", false},
  };
  for (const auto& [line, error] : cases) EXPECT_EQ(is_error(line), error) << line;
}

TEST(Errors, PickKeepsTheLastTwentyScrubbedAndCut) {
  std::vector<std::string> lines;
  for (int i = 0; i < 25; ++i) {
    lines.push_back("error number " + std::to_string(i) + " for me@example.com");
    lines.push_back("info " + std::to_string(i));
  }
  const auto picked = pick(lines);
  ASSERT_EQ(picked.size(), 20u);
  EXPECT_EQ(picked.front(), "error number 5 for <email>");
  EXPECT_EQ(picked.back(), "error number 24 for <email>");

  std::string long_line = "error ";
  while (long_line.size() < 1000) long_line += "w\u00e9rd ";
  const auto cut = pick({long_line});
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0], std::string(base::scalar_prefix(long_line, 300)));
  EXPECT_EQ(base::scalar_count(cut[0]), 300u);
}

TEST(Errors, TheRingFeedsTheSelection) {
  for (std::size_t i = 0; i < kRingLines; ++i) tee("info filler");
  tee("error first\nsecond line");
  tee("page window=main error from the page at /home/me/x.txt");
  EXPECT_EQ(errors(), (std::vector<std::string>{"error first", "page window=main error from the page at <path>/x.txt"}));
}

TEST(Report, BodyByteForByte) {
  const json::Value report = body(Ui{"setup", "live", true}, "1.4.0", "12", {"error a", "panic b"});
  EXPECT_EQ(json::to_text(report),
            std::string(R"({"app":"studio","appVersion":"1.4.0","os":"linux","osVersion":"12","arch":")") +
                std::string(crashlog::kArch) +
                R"(","page":"setup","activity":"live","chatOpen":true,"errors":["error a","panic b"]})");
  EXPECT_EQ(json::to_text(body(Ui{}, "0.0", "unknown", {})),
            std::string(R"({"app":"studio","appVersion":"0.0","os":"linux","osVersion":"unknown","arch":")") +
                std::string(crashlog::kArch) + R"(","page":"create","activity":"idle","chatOpen":false,"errors":[]})");
}

}  // namespace
}  // namespace support_state
