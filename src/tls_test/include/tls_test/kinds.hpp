#pragma once
// The set-up tests' words: which test runs, what it found, what the user says
// does not work, and what the fix check answers.
#include <cstdint>
#include <optional>

#include "json/record.hpp"
#include "tls/vocabulary.hpp"

namespace tls_test {

enum class TestKind : std::uint8_t { Ai, Gift, Battle };

struct TestResult {
  TestKind kind = TestKind::Ai;
  bool pushed = false;    // the clip started or the sample battle was shown
  bool consumer = false;  // afterwards the camera had a reader taking frames
  std::optional<bool> onScreen;  // the picture comparison; null without captures
  bool skipped = false;   // a real battle held the stage
  friend bool operator==(const TestResult&, const TestResult&) = default;

  // A rerun counts as working when it was skipped or was seen.
  bool working() const { return skipped || (pushed && consumer && onScreen != false); }
};

enum class Pick : std::uint8_t { Camera, Ai, Gift, Battle, Sound };

struct FixResult {
  bool ok = false;        // the check passed
  bool reported = false;  // the diagnostic reached support
  friend bool operator==(const FixResult&, const FixResult&) = default;
};

// The set-up step of a test and of a fix check.
tls::flow::Step test_step(TestKind kind);
tls::flow::Step fix_step(Pick pick);

}  // namespace tls_test

template <>
inline constexpr auto json::shape<tls_test::TestKind> =
    json::enumeration<tls_test::TestKind>("ai", "gift", "battle");

template <>
inline constexpr auto json::shape<tls_test::Pick> =
    json::enumeration<tls_test::Pick>("camera", "ai", "gift", "battle", "sound");

template <>
inline constexpr auto json::shape<tls_test::TestResult> =
    json::record("TestResult", json::field("kind", &tls_test::TestResult::kind),
                 json::field("pushed", &tls_test::TestResult::pushed),
                 json::field("consumer", &tls_test::TestResult::consumer),
                 json::field("onScreen", &tls_test::TestResult::onScreen).null_when_none(),
                 json::field("skipped", &tls_test::TestResult::skipped));

template <>
inline constexpr auto json::shape<tls_test::FixResult> =
    json::record("FixResult", json::field("ok", &tls_test::FixResult::ok),
                 json::field("reported", &tls_test::FixResult::reported));
