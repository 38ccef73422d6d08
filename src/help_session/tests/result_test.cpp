// Result messages answering fix operations.
#include "help_session/result.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "json/write.hpp"

namespace help_session {
namespace {

std::string text(const json::Value& v) { return json::to_text(v); }

TEST(Result, SuccessErrorAndApprovalPending) {
  EXPECT_EQ(text(res("s", 3, *json::parse(R"({"b":1,"a":[true]})"))),
            R"({"t":"res","sid":"s","n":3,"ok":true,"data":{"b":1,"a":[true]}})");
  EXPECT_EQ(text(res("s", 4, std::unexpected(std::string("no such key")))),
            R"({"t":"res","sid":"s","n":4,"ok":false,"err":"no such key"})");
  EXPECT_EQ(text(res_needs_approval("s", 5)), R"({"t":"res","sid":"s","n":5,"ok":false,"needs":"approval"})");
}

TEST(Result, DataOverSixteenKilobytesIsTooLarge) {
  // A string's compact text is its characters and two quotes.
  const json::Value fits(std::string(kMaxResultBytes - 2, 'x'));
  const json::Value over(std::string(kMaxResultBytes - 1, 'x'));
  EXPECT_EQ(text(*res("s", 1, fits).if_object()->find("ok")), "true");
  EXPECT_EQ(text(res("s", 1, over)), R"({"t":"res","sid":"s","n":1,"ok":false,"err":"too_large"})");
}

TEST(Result, ErrorTextCutToTwoHundredCharacters) {
  std::string long_text;
  for (int i = 0; i < 300; ++i) long_text += "\u00e9";  // two bytes each
  const json::Value message = res_err("s", 1, long_text);
  const std::string& err = *message.if_object()->find("err")->if_string();
  EXPECT_EQ(err.size(), 400u);
  EXPECT_EQ(err, long_text.substr(0, 400));
}

}  // namespace
}  // namespace help_session
