/*
 * Checks how the admin lists of videos and users are read from JSON and written back. Rows of
 * input and expected text go through `page_of`, which turns a whole page into one string, so a
 * single comparison covers the videos, the cursor and the truncated mark. The users are tested
 * directly, through their own writer.
 */
#include <gtest/gtest.h>

#include "api/admin.hpp"
#include "read_back.hpp"

namespace api {
namespace {

using testing::RoundTrip;

// A page as the admin list writes its videos: the job's keys, then the video's own.
std::string page_of(std::string_view answer) {
  // A failed read becomes the word "unreadable", so failures can stand in the same table as good
  // pages.
  const auto page = testing::read_answer<AdminVideoPage>(answer);
  if (!page) return "unreadable";
  std::string written;
  // One line for each video, and then "last" or "next" with the cursor. A page with no videos and
  // no cursor is therefore just "last".
  for (const AdminVideo& video : page->videos) written += json::write(video) + "\n";
  written += page->nextCursor ? "next " + *page->nextCursor : "last";
  return written + (page->truncated ? ", truncated" : "");
}

class AdminPageRows : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(AdminPageRows, Reads) { EXPECT_EQ(page_of(GetParam().in), GetParam().out); }

// The rows pin down the difference between absent and null: a video without "creator" or
// "assignedTo" gets an empty creator and an empty list, but null for either fails the page.
// Unknown keys such as "neither" are ignored and key order in the input doesn't matter. One bad
// video, here with a duration of -1, fails the whole page even beside a good one.
INSTANTIATE_TEST_SUITE_P(
    AdminVideoPage, AdminPageRows,
    ::testing::Values(
        RoundTrip{"NoVideosFails", R"({"nextCursor":"c"})", "unreadable"},
        RoundTrip{"EmptyVideos", R"({"videos":[]})", "last"},
        RoundTrip{"TruncatedNullFails", R"({"videos":[],"truncated":null})", "unreadable"},
        RoundTrip{"Truncated", R"({"videos":[],"truncated":true,"nextCursor":"c"})", "next c, truncated"},
        RoundTrip{"WithoutCreatorOrAssignees", R"({"videos":[{"status":"ready","id":"j1","neither":1}]})",
                  R"({"id":"j1","status":"ready","style":"","createdAt":0,"creditType":"","sample":false,"sound":false,)"
                  R"("creator":{"id":"","tiktokUsername":null,"displayName":"","avatarUrl":null},"assignedTo":[]})"
                  "\nlast"},
        RoundTrip{"CreatorNullFails", R"({"videos":[{"id":"j1","status":"ready","creator":null}]})", "unreadable"},
        RoundTrip{"AssignedToNullFails", R"({"videos":[{"id":"j1","status":"ready","assignedTo":null}]})", "unreadable"},
        RoundTrip{"JobWithoutStatusFails", R"({"videos":[{"id":"j1","creator":{}}]})", "unreadable"},
        RoundTrip{"ABadJobKeyFailsThePage",
                  R"({"videos":[{"id":"j0","status":"ready"},{"id":"j1","status":"ready","durationSec":-1}]})", "unreadable"},
        RoundTrip{"VideoAsArrayFails", R"({"videos":[["j1","ready"]]})", "unreadable"},
        RoundTrip{"OwnKeysAfterTheJob",
                  R"({"videos":[{"assignedTo":[{},{"label":"L","pending":true}],"creator":{"id":"c","displayName":"C","x":1},"power":true,"status":"ready","id":"j1"}]})",
                  R"({"id":"j1","status":"ready","style":"","createdAt":0,"creditType":"","sample":false,"sound":false,"power":true,"creator":{"id":"c","tiktokUsername":null,"displayName":"C","avatarUrl":null},"assignedTo":[{"label":"","pending":false},{"label":"L","pending":true}]})"
                  "\nlast"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the id is required of a user.
TEST(AdminUsers, AbsentValuesAreNullAndOneBadUserFailsTheList) {
  const auto users = testing::read_answer<std::vector<AdminUser>>(R"([{"id":"u1"},{"id":"u2","email":"e","other":1}])");
  ASSERT_TRUE(users);
  // Absent values are written out as null instead of being dropped, and the unknown key "other"
  // does not come back.
  EXPECT_EQ(users_body(*users),
            R"([{"id":"u1","email":null,"name":null,"tiktokUsername":null,"avatarUrl":null},)"
            R"({"id":"u2","email":"e","name":null,"tiktokUsername":null,"avatarUrl":null}])");
  EXPECT_EQ(users_body({}), "[]");
  // The second user has no id, which fails the list although the first one is fine.
  EXPECT_FALSE(testing::read_answer<std::vector<AdminUser>>(R"([{"id":"u1"},{"email":"e"}])"));
}

}  // namespace
}  // namespace api
