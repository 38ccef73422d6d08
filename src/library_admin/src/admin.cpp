/*
 * Passes the admin screens' requests to the web service and returns the first failure as the
 * command's error. Listing videos and assigning one are tied through the studio's `admin_jobs`: a
 * listing fills it, and an assignment looks its id up there before anything is sent, so a video
 * has to be listed first.
 */
#include "library_admin/admin.hpp"

#include <algorithm>
#include <utility>

#include "api/no_key.hpp"
#include "api/rules.hpp"
#include "base/text.hpp"
#include "library/photo.hpp"

namespace library_admin {

using namespace library;  // the clip library's records and reach, which the admin screens build on
namespace {

constexpr std::size_t kUserQueryChars = 64;

}  // namespace

Outcome<std::string> admin_avatar(Reach reach, std::string url) {
  return photo(reach.studio.api, std::move(url));
}

Outcome<std::vector<api::AdminUser>> admin_users(Reach reach, std::string q) {
  const auto signed_in = co_await token(reach.studio, reach.blocking);
  if (!signed_in) co_return std::unexpected(signed_in.error());
  // Trimmed before it is cut, so blanks in front do not use up the limit: three blanks and 64
  // letters keep all 64 letters.
  std::string query(base::scalar_prefix(base::trim_unicode(q), kUserQueryChars));
  auto users = co_await reach.studio.api.admin_users(*signed_in, std::move(query));
  if (!users) co_return std::unexpected(std::move(users.error()));
  for (auto& user : *users) user.avatarUrl = api::admin_avatar_url(user.avatarUrl);
  co_return std::move(*users);
}

Outcome<AdminClipPage> admin_videos(Reach reach, std::optional<std::string> q, std::optional<std::string> status,
                                    std::optional<std::string> cursor) {
  const auto signed_in = co_await token(reach.studio, reach.blocking);
  if (!signed_in) co_return std::unexpected(signed_in.error());
  // Only a missing cursor means the first page; an empty one counts as a later page.
  const bool first_page = !cursor;
  auto page = co_await reach.studio.api.admin_videos(*signed_in, std::move(q), std::move(status), std::move(cursor));
  if (!page) co_return std::unexpected(std::move(page.error()));

  std::vector<api::Job> jobs;
  std::vector<AdminClip> items;
  for (auto& video : page->videos) {
    video.creator.avatarUrl = api::admin_avatar_url(video.creator.avatarUrl);
    // Must come before the job is moved away on the next line.
    reach.studio.api.no_keys()->note(video.job);
    jobs.push_back(std::move(video.job));
    // The clip stays empty until the loop at the end fills it by position, so `items` and `jobs`
    // must keep the same order.
    items.push_back(AdminClip{{}, std::move(video.creator), std::move(video.assignedTo)});
  }
  // Copies the jobs, as `clips` takes the originals below. Done before the folder is asked for, so
  // the videos can be assigned even if that fails.
  reach.studio.admin_jobs.with([&](auto& listed) {
    // The size is checked before adding: 2000 listed jobs and a page of 50 make 2050, and the next
    // page then starts afresh.
    if (first_page || listed.size() > kAdminListedJobs) listed.clear();
    for (const auto& job : jobs) listed.insert_or_assign(job.id, job);
  });

  const auto folder = reach.clips_dir();
  if (!folder) co_return std::unexpected(folder.error());
  // Named before use: g++ 12 destroys a temporary around co_await twice.
  auto clips_of_page = co_await clips(reach.studio.api, *folder / "admin", std::move(jobs), reach.studio.poster_parts);
  // Keeps the index below within both lists if fewer clips than videos come back.
  items.resize(std::min(items.size(), clips_of_page.size()));
  for (std::size_t i = 0; i < items.size(); ++i) items[i].clip = std::move(clips_of_page[i]);
  co_return AdminClipPage{std::move(items), std::move(page->nextCursor), page->truncated};
}

Outcome<json::Value> admin_assign(Reach reach, std::string job_id, std::string user_id) {
  const auto listed = reach.studio.admin_jobs.with([&](const auto& jobs) { return admin_listed(jobs, job_id); });
  if (!listed) co_return std::unexpected(listed.error());
  const auto signed_in = co_await token(reach.studio, reach.blocking);
  if (!signed_in) co_return std::unexpected(signed_in.error());
  co_return co_await reach.studio.api.admin_assign(*signed_in, std::move(job_id), std::move(user_id));
}

}  // namespace library_admin
