/*
 * Checks how a public sample list becomes the jobs shown in the clip library, and how a battles
 * video is read. A row's answer is read, its items are turned into jobs, and their bodies are
 * joined into one text for comparison. Addresses in the rows use a short mark for the sample
 * folder, which is replaced by the real prefix in both input and expected output.
 */
#include <gtest/gtest.h>

#include "api/rules.hpp"
#include "api/samples.hpp"
#include "read_back.hpp"

namespace api {
namespace {

using testing::RoundTrip;

// The jobs the clip library makes of a sample list, written as the front end gets them.
std::string jobs_of(std::string_view answer) {
  auto samples = testing::read_answer<PublicSamples>(answer);
  // Kept apart from an empty text, which means that the list did read but none of its items became
  // a job.
  if (!samples) return "unreadable";
  std::string written;
  // The items are moved out, so samples is not used after this loop starts. Each job ends with a
  // newline, which is why the expected rows do too.
  for (Job& job : sample_jobs(std::move(samples->items))) written += std::move(job).body() + "\n";
  return written;
}

class SampleRows : public ::testing::TestWithParam<RoundTrip> {};

// The rows write the sample folder as "FOLDER/".
std::string with_folder(std::string_view row) {
  std::string text(row);
  constexpr std::string_view kMark = "FOLDER/";
  // Each pass replaces one mark and searches again from the start. This ends only because the
  // prefix does not contain the mark itself; otherwise the loop would run forever.
  for (std::size_t at; (at = text.find(kMark)) != std::string::npos;) text.replace(at, kMark.size(), sample_prefix());
  return text;
}

// Texts without the mark, such as "unreadable" or an empty one, pass through unchanged.
TEST_P(SampleRows, BecomeJobs) { EXPECT_EQ(jobs_of(with_folder(GetParam().in)), with_folder(GetParam().out)); }

// A bad id or result address drops just that item, without failing the list. Weaker faults cost
// only a field: a still on another host is left out while its job stays, and the boost "Fire" is
// dropped for its capital while power is kept. Without power, look and boost are both left out.
// The status ready and sample true are supplied for each job made, as no input here holds them. A
// missing style becomes an empty text, but a null one makes the whole answer unreadable.
INSTANTIATE_TEST_SUITE_P(
    PublicSamples, SampleRows,
    ::testing::Values(
        RoundTrip{"NoItemsFails", "{}", "unreadable"},
        RoundTrip{"NullStyleFails", R"({"items":[{"id":"s1","resultUrl":"FOLDER/a.mp4","style":null}]})", "unreadable"},
        RoundTrip{"WithoutStyle", R"({"items":[{"id":"s1","resultUrl":"FOLDER/a.mp4","durationSec":4,"title":"T"}]})",
                  R"({"id":"s1","status":"ready","style":"","createdAt":0,"creditType":"","resultUrl":"FOLDER/a.mp4","durationSec":4,"title":"T","sample":true,"sound":false})"
                  "\n"},
        RoundTrip{"TheFolderItself", R"({"items":[{"id":"s1","resultUrl":"FOLDER/"}]})", ""},
        RoundTrip{"LeadingSlash", R"({"items":[{"id":"s1","resultUrl":"FOLDER//a.mp4"}]})", ""},
        RoundTrip{"DotDot", R"({"items":[{"id":"s1","resultUrl":"FOLDER/x/../a.mp4"}]})", ""},
        RoundTrip{"DoubleSlash", R"({"items":[{"id":"s1","resultUrl":"FOLDER/x//a.mp4"}]})", ""},
        RoundTrip{"Query", R"({"items":[{"id":"s1","resultUrl":"FOLDER/a.mp4?x=1"}]})", ""},
        RoundTrip{"Percent", R"({"items":[{"id":"s1","resultUrl":"FOLDER/a%2e.mp4"}]})", ""},
        RoundTrip{"OtherHost", R"({"items":[{"id":"s1","resultUrl":"https://example.org/a.mp4"}]})", ""},
        RoundTrip{"BadId", R"({"items":[{"id":"s.1","resultUrl":"FOLDER/a.mp4"},{"id":"","resultUrl":"FOLDER/a.mp4"}]})", ""},
        RoundTrip{"LookWithoutPower",
                  R"({"items":[{"id":"S-1_z","resultUrl":"FOLDER/a.mp4","look":"neon","boost":"fire","power":false}]})",
                  R"({"id":"S-1_z","status":"ready","style":"","createdAt":0,"creditType":"","resultUrl":"FOLDER/a.mp4","sample":true,"sound":false})"
                  "\n"},
        RoundTrip{"PowerWithLookAndBoost",
                  R"({"items":[{"id":"s1","resultUrl":"FOLDER/a.mp4","look":"neon","boost":"fire","power":true}]})",
                  R"({"id":"s1","status":"ready","style":"","createdAt":0,"creditType":"","resultUrl":"FOLDER/a.mp4","sample":true,"sound":false,"look":"neon","power":true,"boost":"fire"})"
                  "\n"},
        RoundTrip{"BoostWithACapital",
                  R"({"items":[{"id":"s1","resultUrl":"FOLDER/a.mp4","boost":"Fire","power":true}]})",
                  R"({"id":"s1","status":"ready","style":"","createdAt":0,"creditType":"","resultUrl":"FOLDER/a.mp4","sample":true,"sound":false,"power":true})"
                  "\n"},
        RoundTrip{"StillOnAnotherHost",
                  R"({"items":[{"id":"s1","resultUrl":"FOLDER/a.mp4","stillUrl":"https://example.org/a.jpg"},{"id":"s2","resultUrl":"FOLDER/b.mp4","stillUrl":"FOLDER/b.jpg"}]})",
                  R"({"id":"s1","status":"ready","style":"","createdAt":0,"creditType":"","resultUrl":"FOLDER/a.mp4","sample":true,"sound":false})"
                  "\n"
                  R"({"id":"s2","status":"ready","style":"","createdAt":0,"creditType":"","resultUrl":"FOLDER/b.mp4","sample":true,"sound":false,"stillUrl":"FOLDER/b.jpg"})"
                  "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The creation time is text in this record, unlike the number in a job, so the value 5 makes the
// read fail.
TEST(BattlesVideo, Reads) {
  const auto video = testing::read_answer<BattlesVideo>(R"({"id":"v","name":"N","createdAt":"2026-01-01","videoUrl":"u"})");
  // Ends the test on failure, because the next line dereferences the result.
  ASSERT_TRUE(video);
  EXPECT_EQ(video->createdAt, "2026-01-01");
  EXPECT_FALSE(testing::read_answer<BattlesVideo>(R"({"id":"v","name":"N","createdAt":5,"videoUrl":"u"})"));
  EXPECT_FALSE(testing::read_answer<BattlesVideo>(R"({"id":"v","name":"N"})"));
}

}  // namespace
}  // namespace api
