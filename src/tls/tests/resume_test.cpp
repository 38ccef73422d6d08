// The resume file's record: what the reader accepts and the writer's exact bytes.
#include <gtest/gtest.h>

#include "tls/resume.hpp"

namespace tls {
namespace {

constexpr unsigned __int128 kAbove64Bits = (static_cast<unsigned __int128>(1) << 64) + 5;  // 18446744073709551621

TEST(ResumeRead, AcceptsAnyKeyOrderExtraKeysAndMissingOrNullOptionals) {
  struct Case {
    const char* text;
    Resume expected;
  };
  const Case cases[] = {
      {R"({"phase":"check","version":"1.41.2","backup":"services.json.zarnell-7.bak","startedMs":7,"pick":"ai"})",
       {flow::Phase::Check, "1.41.2", "services.json.zarnell-7.bak", 7, "ai"}},
      {R"({"pick":null,"startedMs":1700000000000,"version":"","phase":"first_run"})",
       {flow::Phase::FirstRun, "", std::nullopt, 1700000000000, std::nullopt}},
      {" {\"phase\":\"done\",\"future\":{\"a\":[1]},\"version\":\"2\",\"startedMs\":0,\"backup\":null}\n\t",
       {flow::Phase::Done, "2", std::nullopt, 0, std::nullopt}},
      {R"({"phase":"live","version":"1.40","startedMs":18446744073709551621})",
       {flow::Phase::Live, "1.40", std::nullopt, kAbove64Bits, std::nullopt}},
      {R"({"phase":"live","version":"1.40","startedMs":340282366920938463463374607431768211455})",
       {flow::Phase::Live, "1.40", std::nullopt, ~static_cast<unsigned __int128>(0), std::nullopt}},
  };
  for (const Case& c : cases) {
    const auto read = resume_from_text(c.text);
    ASSERT_TRUE(read) << c.text;
    EXPECT_TRUE(*read == c.expected) << c.text;
  }
}

TEST(ResumeRead, RefusesWhatIsNotAResumeRecord) {
  for (const char* text : {
           R"({"phase":"check","version":"1"})",                               // no "startedMs"
           R"({"version":"1","startedMs":1})",                                 // no "phase"
           R"({"phase":"check","startedMs":1})",                               // no "version"
           R"({"phase":"checking","version":"1","startedMs":1})",              // an unknown phase
           R"({"phase":"check","version":"1","startedMs":1} x)",               // text after the object
           R"({"phase":"check","version":"1","startedMs":1}{})",
           R"({"phase":"check","version":"1","startedMs":-1})",
           R"({"phase":"check","version":"1","startedMs":1.5})",
           R"({"phase":"check","version":"1","startedMs":1e3})",
           R"({"phase":"check","version":"1","startedMs":340282366920938463463374607431768211456})",  // 2^128
           R"({"phase":"check","version":"1","startedMs":"1"})",
           R"({"phase":"check","version":"1","startedMs":1,"backup":3})",
           R"(["check","1",null,1,null])",
           "",
       })
    EXPECT_FALSE(resume_from_text(text)) << text;
}

TEST(ResumeWrite, GivesCompactBytesInKeyOrderThatReadBack) {
  const Resume full{flow::Phase::Pick, "1.42.0 \"beta\"", "services.json.zarnell-9.bak", kAbove64Bits, "gift"};
  EXPECT_EQ(resume_text(full),
            R"({"phase":"pick","version":"1.42.0 \"beta\"","backup":"services.json.zarnell-9.bak",)"
            R"("startedMs":18446744073709551621,"pick":"gift"})");
  EXPECT_EQ(resume_text(Resume{}), R"({"phase":"detect","version":"","backup":null,"startedMs":0,"pick":null})");
  const auto back = resume_from_text(resume_text(full));
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == full);
}

}  // namespace
}  // namespace tls
