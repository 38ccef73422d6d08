// Which LIVE Zovuzo versions the edit knows, which are too old, and the
// outcome codes' JSON words.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "tls/kind.hpp"
#include "tls/versions.hpp"

namespace tls {
namespace {

TEST(Versions, TestedTakesTheFirstTwoPartsExactly) {
  struct Case {
    const char* version;
    bool tested;
  };
  for (const Case& c : {Case{"1.40", true}, Case{"1.40.2", true}, Case{"1.41.0.7", true}, Case{"1.41.3", true},
                        Case{"1.4", false}, Case{"1.42", false}, Case{"01.40", false}, Case{"1.400", false},
                        Case{"1.410", false}, Case{"", false}, Case{"1", false}, Case{" 1.40", false}}) {
    EXPECT_EQ(tested(c.version), c.tested) << '"' << c.version << '"';
  }
}

TEST(Versions, OlderReadsMajorAndMinorAsUnsigned32BitNumbers) {
  struct Case {
    const char* version;
    bool older;
  };
  // A version that cannot be read counts as not older, so "1" and even "0" give false for lack of
  // a minor part. Spaces around a part and a single plus sign are accepted. 4294967295 is the
  // largest 32-bit value, so "0.4294967295" is read and is older by its major part, while
  // "0.4294967296" overflows and gives false.
  for (const Case& c : {Case{"1.39.5", true}, Case{"1.39.9", true}, Case{"0.9", true}, Case{"+1.39", true},
                        Case{" 1 . 39 .x", true}, Case{"1.40", false}, Case{"1.41.2", false}, Case{"2.0", false},
                        Case{"1", false}, Case{"0", false}, Case{"1.x", false}, Case{"1.", false}, Case{".39", false},
                        Case{"1.+", false}, Case{"1.-39", false}, Case{"++1.39", false}, Case{"0.4294967295", true},
                        Case{"1.4294967296", false}, Case{"0.4294967296", false}, Case{"4294967296.1", false}}) {
    EXPECT_EQ(flow::older(c.version), c.older) << '"' << c.version << '"';
  }
}

TEST(Versions, OutcomeCodesAreWrittenAsTheirWords) {
  struct Case {
    Kind kind;
    const char* word;
  };
  for (const Case& c : {Case{Kind::Ok, "ok"}, Case{Kind::UnknownVersion, "unknown_version"},
                        Case{Kind::ParseFailed, "parse_failed"}, Case{Kind::MissingField, "missing_field"},
                        Case{Kind::WriteFailed, "write_failed"}, Case{Kind::LaunchFailed, "launch_failed"},
                        Case{Kind::NotInstalled, "not_installed"}}) {
    EXPECT_EQ(json::write(c.kind), std::string("\"") + c.word + "\"");
    // Reading back guards the other direction, so a word changed on one side alone fails here.
    EXPECT_EQ(json::read<Kind>(json::Value(c.word)), c.kind);
  }
}

}  // namespace
}  // namespace tls
