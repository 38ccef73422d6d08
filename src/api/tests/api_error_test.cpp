/*
 * Pins the exact JSON and debug text of ApiError by comparing whole strings, so a change in key
 * order, escaping or the form of an absent retry time fails a test.
 */
#include <gtest/gtest.h>

#include "api/api_error.hpp"

namespace api {
namespace {

TEST(ApiError, LocalErrorsHaveThreeKeysInOrder) {
  EXPECT_EQ(ApiError::local("too_large", "This video is too large to save.").to_json(),
            R"({"status":0,"code":"too_large","message":"This video is too large to save."})");
}

// Zero is a real value here. An absent retry time leaves the key out, as the three-key text above
// shows.
TEST(ApiError, RetryAfterIsWrittenEvenWhenZero) {
  ApiError error{429, "rate_limited", "Wait.", 0};
  EXPECT_EQ(error.to_json(), R"({"status":429,"code":"rate_limited","message":"Wait.","retryAfter":0})");
}

TEST(ApiError, EscapesQuotesAndControlsAndKeepsUnicode) {
  const auto error = ApiError::local("x", "say \"hi\"\n\x01 caf\xC3\xA9 \\");
  EXPECT_EQ(error.to_json(), "{\"status\":0,\"code\":\"x\",\"message\":\"say \\\"hi\\\"\\n\\u0001 caf\xC3\xA9 \\\\\"}");
}

TEST(ApiError, DebugText) {
  EXPECT_EQ(ApiError::local("cache", "Could not save the video on this computer.").debug_text(),
            R"(ApiError { status: 0, code: "cache", message: "Could not save the video on this computer.", retry_after: None })");
  EXPECT_EQ((ApiError{402, "insufficient_credits", "none", 30}).debug_text(),
            R"(ApiError { status: 402, code: "insufficient_credits", message: "none", retry_after: Some(30) })");
}

}  // namespace
}  // namespace api
