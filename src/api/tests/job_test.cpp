/*
 * Table-driven checks of how Job, JobPage and HideState are read from JSON text and, except for
 * the page, written back. Each row holds a name, an input and the expected text; a suite sends the
 * input through the helpers of read_back.hpp and compares the resulting string, with "unreadable"
 * standing for a failed parse or read. A small record that embeds a Job gets its JSON shape
 * between two namespace blocks, to check that a job's keys can share one object with those of its
 * owner. The comparison is byte for byte, so key order and spacing count.
 */
#include <gtest/gtest.h>

#include "api/job.hpp"
#include "read_back.hpp"

namespace api {
namespace {

using testing::round_trip;
using testing::RoundTrip;

// The written form of a job that has only an id and a status. The keys style, createdAt,
// creditType, sample and sound are written even at their defaults, while absent optional values
// and false switches such as power leave no key. A row that expects this text therefore shows that
// its extra input left no trace.
constexpr std::string_view kBare = R"({"id":"j1","status":"ready","style":"","createdAt":0,"creditType":"","sample":false,"sound":false})";

class JobRows : public ::testing::TestWithParam<RoundTrip> {};

// Comparing the written text rather than two records also covers the key order and which keys are
// left out.
TEST_P(JobRows, ReadsAndWritesBack) { EXPECT_EQ(round_trip<Job>(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    Job, JobRows,
    ::testing::Values(
        RoundTrip{"OnlyIdAndStatus", R"({"status":"ready","id":"j1"})", kBare},
        RoundTrip{"NullResultUrlIsAbsent", R"({"id":"j1","status":"ready","resultUrl":null})", kBare},
        RoundTrip{"NullSampleFails", R"({"id":"j1","status":"ready","sample":null})", "unreadable"},
        RoundTrip{"NullStyleFails", R"({"id":"j1","status":"ready","style":null})", "unreadable"},
        RoundTrip{"NullCreatedAtFails", R"({"id":"j1","status":"ready","createdAt":null})", "unreadable"},
        RoundTrip{"FractionFails", R"({"id":"j1","status":"ready","createdAt":1.5})", "unreadable"},
        RoundTrip{"ExponentFails", R"({"id":"j1","status":"ready","createdAt":1e3})", "unreadable"},
        RoundTrip{"NegativeFails", R"({"id":"j1","status":"ready","createdAt":-1})", "unreadable"},
        RoundTrip{"LargestDuration",
                  R"({"id":"j1","status":"ready","durationSec":4294967295})",
                  R"({"id":"j1","status":"ready","style":"","createdAt":0,"creditType":"","durationSec":4294967295,"sample":false,"sound":false})"},
        RoundTrip{"DurationBeyond32BitsFails", R"({"id":"j1","status":"ready","durationSec":4294967296})", "unreadable"},
        RoundTrip{"NullDurationIsAbsent", R"({"id":"j1","status":"ready","durationSec":null,"hiddenAt":null})", kBare},
        RoundTrip{"FalseSwitchesLeftOutButSampleWritten",
                  R"({"id":"j1","status":"ready","nameShield":false,"background":false,"noKey":false,"power":false,"sample":false})",
                  kBare},
        RoundTrip{"UnknownKeyDropped", R"({"id":"j1","status":"ready","newerKey":{"a":[1]}})", kBare},
        RoundTrip{"MissingIdFails", R"({"status":"ready"})", "unreadable"},
        RoundTrip{"MissingStatusFails", R"({"id":"j1"})", "unreadable"},
        RoundTrip{"NotAnObjectFails", R"(["j1","ready"])", "unreadable"},
        RoundTrip{"NullFails", "null", "unreadable"},
        RoundTrip{"KeysAreCaseSensitive", R"({"id":"j1","status":"ready","Sample":true})", kBare},
        RoundTrip{"RepeatedKeyLastWins", R"({"id":"j0","status":"ready","id":"j1"})", kBare},
        RoundTrip{"EveryKeyInTableOrder",
                  R"({"boost":"b","power":true,"noKey":true,"aspect":"9:16","background":true,"look":"l","nameShield":true,
                      "hiddenAt":7,"hidden":"archived","referenceUrl":"r","stillUrl":"s","sound":true,"sample":true,
                      "gifterName":"g","title":"t","durationSec":5,"prompt":"p","error":"e","resultUrl":"u",
                      "creditType":"c","createdAt":18446744073709551615,"style":"st","status":"ready","id":"j1"})",
                  R"({"id":"j1","status":"ready","style":"st","createdAt":18446744073709551615,"creditType":"c","resultUrl":"u","error":"e","prompt":"p","durationSec":5,"title":"t","gifterName":"g","sample":true,"sound":true,"stillUrl":"s","referenceUrl":"r","hidden":"archived","hiddenAt":7,"nameShield":true,"look":"l","background":true,"aspect":"9:16","noKey":true,"power":true,"boost":"b"})"},
        RoundTrip{"TextEscapesOnlyQuotesBackslashesAndControls",
                  "{\"id\":\"j1\",\"status\":\"ready\",\"title\":\"caf\xC3\xA9 \\u2028 \\\"q\\\" \\\\ \\u001f\\u007f\"}",
                  "{\"id\":\"j1\",\"status\":\"ready\",\"style\":\"\",\"createdAt\":0,\"creditType\":\"\",\"title\":\"caf\xC3\xA9 "
                  "\xE2\x80\xA8 \\\"q\\\" \\\\ \\u001f\x7f\",\"sample\":false,\"sound\":false}"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the row's out is the summary line built by the test below, not JSON.
class JobPageRows : public ::testing::TestWithParam<RoundTrip> {};

// A page is only read: its rows say what the page holds.
TEST_P(JobPageRows, Reads) {
  // One item that does not read leaves the whole page empty; the items before it are not kept.
  const auto page = testing::read_answer<JobPage>(GetParam().in);
  std::string seen = "unreadable";
  if (page) {
    // The page is folded into one line so that a single comparison covers count, order and cursor:
    // items b and a with cursor c2 give "2 items b a, next c2".
    seen = std::to_string(page->items.size()) + " items";
    for (const Job& job : page->items) seen += " " + job.id;
    // A null cursor and a missing one both end in ", last", so a caller cannot tell them apart.
    seen += page->nextCursor ? ", next " + *page->nextCursor : ", last";
  }
  EXPECT_EQ(seen, GetParam().out);
}

// An empty list is a valid page, but a missing or null list is not: only the first gives "0 items,
// last".
INSTANTIATE_TEST_SUITE_P(
    JobPage, JobPageRows,
    ::testing::Values(RoundTrip{"NoItemsFails", R"({"nextCursor":"c"})", "unreadable"},
                      RoundTrip{"NullItemsFails", R"({"items":null})", "unreadable"},
                      RoundTrip{"EmptyItems", R"({"items":[]})", "0 items, last"},
                      RoundTrip{"ItemsInOrder", R"({"items":[{"id":"b","status":"x"},{"id":"a","status":"y"}],"nextCursor":"c2"})",
                                "2 items b a, next c2"},
                      RoundTrip{"BadSecondItemFailsThePage", R"({"items":[{"id":"a","status":"x"},{"status":"x"}]})",
                                "unreadable"},
                      RoundTrip{"NullCursorIsLastPage", R"({"items":[],"nextCursor":null})", "0 items, last"},
                      RoundTrip{"NotAnObjectFails", R"([[]])", "unreadable"}),
    [](const auto& info) { return std::string(info.param.name); });

class HideStateRows : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(HideStateRows, ReadsAndWritesBack) { EXPECT_EQ(round_trip<HideState>(GetParam().in), GetParam().out); }

// Unlike a job, this record writes its absent values as null instead of leaving the keys out, so
// the output has the same three keys in each row that reads. Only the id is required.
INSTANTIATE_TEST_SUITE_P(
    HideState, HideStateRows,
    ::testing::Values(RoundTrip{"OnlyIdWritesNulls", R"({"id":"j1"})", R"({"id":"j1","hidden":null,"hiddenAt":null})"},
                      RoundTrip{"Hidden", R"({"hiddenAt":9,"hidden":"deleted","id":"j1","x":1})",
                                R"({"id":"j1","hidden":"deleted","hiddenAt":9})"},
                      RoundTrip{"MissingIdFails", R"({"hidden":null})", "unreadable"}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds the records in memory, so the written text is checked without a read before it.
TEST(JobBody, IsTheCompactJob) {
  Job job;
  job.id = "j1";
  job.status = "queued";
  job.power = true;
  // The job is handed over as an rvalue and not used again afterwards. Its power switch is true
  // and so gets a key, after sound, where a false one would be left out.
  EXPECT_EQ(std::move(job).body(),
            R"({"id":"j1","status":"queued","style":"","createdAt":0,"creditType":"","sample":false,"sound":false,"power":true})");
  // The parentheses around the braces are needed: the preprocessor would otherwise split the
  // macro's argument at the commas inside them.
  EXPECT_EQ((HideState{"j2", "archived", std::nullopt}).body(), R"({"id":"j2","hidden":"archived","hiddenAt":null})");
}

// An enclosing record writes the job's keys first and its own after them,
// and reads its own keys before handing the rest to the job.
struct Wrapped {
  // Its keys lie in the same JSON object as note, not in a nested object of their own.
  Job job;
  std::string note;
  bool operator==(const Wrapped&) const = default;
};

}  // namespace
}  // namespace api

// A specialization of json::shape has to stand in a namespace that encloses json, so api is closed
// before it and opened again after it. It must also come before the first use that needs the shape
// of Wrapped, which is the round trip below.
template <>
inline constexpr auto json::shape<api::Wrapped> =
    json::record("Wrapped", json::flattened(&api::Wrapped::job), json::field("note", &api::Wrapped::note).required())
        .ignore_unknown()
        .objects_only();

namespace api {
namespace {

class FlattenedRows : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(FlattenedRows, ReadsAndWritesBack) { EXPECT_EQ(round_trip<Wrapped>(GetParam().in), GetParam().out); }

// Required keys stay required on both sides: leaving out the job's status or the record's own note
// fails the whole read, and so does a job key of the wrong type, such as sample given as 1. The
// unknown x is dropped. A repeated id still ends as the last value, j1, with a key of the outer
// record between the two.
INSTANTIATE_TEST_SUITE_P(
    Job, FlattenedRows,
    ::testing::Values(
        RoundTrip{"OwnKeysAfterTheJobs", R"({"note":"n","x":1,"status":"ready","id":"j1"})",
                  R"({"id":"j1","status":"ready","style":"","createdAt":0,"creditType":"","sample":false,"sound":false,"note":"n"})"},
        RoundTrip{"JobKeyMissingFails", R"({"note":"n","id":"j1"})", "unreadable"},
        RoundTrip{"OwnKeyMissingFails", R"({"status":"ready","id":"j1"})", "unreadable"},
        RoundTrip{"BadJobKeyFails", R"({"note":"n","status":"ready","id":"j1","sample":1})", "unreadable"},
        RoundTrip{"RepeatedJobKeyLastWins", R"({"id":"j0","note":"n","status":"ready","id":"j1"})",
                  R"({"id":"j1","status":"ready","style":"","createdAt":0,"creditType":"","sample":false,"sound":false,"note":"n"})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace api
