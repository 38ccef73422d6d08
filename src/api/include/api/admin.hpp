#pragma once
// The administration records: users found by a search, and the pages of every
// user's videos, each a job with its creator and assignees.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/job.hpp"
#include "json/record.hpp"

namespace api {

struct AdminUser {
  std::string id;
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> tiktokUsername;
  std::optional<std::string> avatarUrl;
};

// The users as the front end receives them: a JSON array.
std::string users_body(const std::vector<AdminUser>& users);

// The account that made a video; the empty creator stands in for a missing one.
struct AdminCreator {
  std::string id;
  std::optional<std::string> tiktokUsername;
  std::string displayName;
  std::optional<std::string> avatarUrl;
};

// A user a video has been given to.
struct AdminAssignee {
  std::string label;
  bool pending = false;
};

// A job whose keys stand beside the video's own two.
struct AdminVideo {
  Job job;
  AdminCreator creator;
  std::vector<AdminAssignee> assignedTo;
};

struct AdminVideoPage {
  std::vector<AdminVideo> videos;
  std::optional<std::string> nextCursor;
  bool truncated = false;
};

// What an uploaded video is for, and the shapes it may have.
inline constexpr std::array<std::string_view, 3> kUploadKinds = {"clip", "background", "name"};
inline constexpr std::array<std::string_view, 2> kAspects = {"9:16", "16:9"};

// "/admin/upload?" and the form-encoded kind (one of kUploadKinds), aspect
// (one of kAspects), still size and, when not blank, the
// trimmed title cut to 80 characters; none for another kind or aspect.
std::optional<std::string> admin_upload_path(std::string_view kind, std::string_view aspect, std::uint64_t still_bytes,
                                             std::string_view title);

// "/admin/videos?limit=24" and, each only when it passes its test, "q" (not
// blank: trimmed, cut to 64 characters), "status" (a-z and "_") and "cursor"
// (1 to 5 ASCII digits), form-encoded.
std::string admin_videos_path(const std::optional<std::string>& q, const std::optional<std::string>& status,
                              const std::optional<std::string>& cursor);

}  // namespace api

template <>
inline constexpr auto json::shape<api::AdminUser> =
    json::record("AdminUser", json::field("id", &api::AdminUser::id).required(),
                 json::field("email", &api::AdminUser::email).null_when_none(),
                 json::field("name", &api::AdminUser::name).null_when_none(),
                 json::field("tiktokUsername", &api::AdminUser::tiktokUsername).null_when_none(),
                 json::field("avatarUrl", &api::AdminUser::avatarUrl).null_when_none())
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::AdminCreator> =
    json::record("AdminCreator", json::field("id", &api::AdminCreator::id),
                 json::field("tiktokUsername", &api::AdminCreator::tiktokUsername).null_when_none(),
                 json::field("displayName", &api::AdminCreator::displayName),
                 json::field("avatarUrl", &api::AdminCreator::avatarUrl).null_when_none())
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::AdminAssignee> =
    json::record("AdminAssignee", json::field("label", &api::AdminAssignee::label),
                 json::field("pending", &api::AdminAssignee::pending))
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<api::AdminVideo> =
    json::record("AdminVideo", json::flattened(&api::AdminVideo::job), json::field("creator", &api::AdminVideo::creator),
                 json::field("assignedTo", &api::AdminVideo::assignedTo))
        .objects_only();

template <>
inline constexpr auto json::shape<api::AdminVideoPage> =
    json::record("AdminVideoPage", json::field("videos", &api::AdminVideoPage::videos).required(),
                 json::field("nextCursor", &api::AdminVideoPage::nextCursor),
                 json::field("truncated", &api::AdminVideoPage::truncated))
        .ignore_unknown()
        .objects_only();
