#pragma once
// The admin screens' commands: photos, the user search, every user's videos
// with their cached clips and posters, and giving a listed video to a user.
// The web service decides who may use its admin requests; its refusals come
// back as its own errors.
#include <optional>
#include <string>
#include <vector>

#include "api/admin.hpp"
#include "json/record.hpp"
#include "library/clip_cache.hpp"
#include "library/downloads.hpp"

namespace library_admin {

// A listed video as the page sees it: the clip's keys, then who made it and
// who has been given it.
struct AdminClip {
  library::Clip clip;
  api::AdminCreator creator;
  std::vector<api::AdminAssignee> assignedTo;
};

struct AdminClipPage {
  std::vector<AdminClip> items;
  std::optional<std::string> nextCursor;  // null on the last page
  bool truncated = false;
};

// The list cache is emptied before a page is added once it holds more than this.
inline constexpr std::size_t kAdminListedJobs = 2000;

// A user's photo as a "data:" URL; no token is read.
library::Outcome<std::string> admin_avatar(library::Reach reach, std::string url);

// The users the service finds for `q` (trimmed, cut to 64 characters, sent
// even when empty), each avatar made a picture address or dropped.
library::Outcome<std::vector<api::AdminUser>> admin_users(library::Reach reach, std::string q);

// A page of every user's videos. Every listed job is remembered for
// `admin_assign` and the admin clip download: the memory starts afresh when
// `cursor` is missing or when it has grown past 2000 jobs.
library::Outcome<AdminClipPage> admin_videos(library::Reach reach, std::optional<std::string> q, std::optional<std::string> status,
                                    std::optional<std::string> cursor);

// Gives a listed video to a user; the service's answer as it came. An
// unlisted or deleted video fails before the token is read.
library::Outcome<json::Value> admin_assign(library::Reach reach, std::string job_id, std::string user_id);

}  // namespace library_admin
template <>
inline constexpr auto json::shape<library_admin::AdminClip> =
    json::record("AdminClip", json::flattened(&library_admin::AdminClip::clip),
                 json::field("creator", &library_admin::AdminClip::creator),
                 json::field("assignedTo", &library_admin::AdminClip::assignedTo));

template <>
inline constexpr auto json::shape<library_admin::AdminClipPage> =
    json::record("AdminClipPage", json::field("items", &library_admin::AdminClipPage::items),
                 json::field("nextCursor", &library_admin::AdminClipPage::nextCursor).null_when_none(),
                 json::field("truncated", &library_admin::AdminClipPage::truncated));
