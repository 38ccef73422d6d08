/*
 * Uploads one video with its still picture, both in a single raw body described by x- headers, and
 * can then give the new job to another user. The checks that need no network come first, then the
 * token, then the account's rights, and only then is the file sent. A failure at any step ends the
 * coroutine with an error, so a bad file costs no request.
 */
#include <utility>
#include <variant>

#include "account/tokens.hpp"
#include "api/admin.hpp"
#include "library_admin/admin_upload.hpp"

namespace library_admin {

using namespace library;  // the clip library's records and reach, which the admin screens build on
namespace {

constexpr std::string_view kAssignFailed = "Saved in your library, but giving it to them failed: ";

api::ApiError bad_file() { return api::ApiError::local("bad_file", "Pick a video file."); }

// The failed giving-away, said so that the upload itself reads as done.
api::ApiError assign_failure(const api::ApiError& failure) {
  // The code is kept, so a caller can still tell "user_not_found" from other failures; only the
  // message gains the prefix.
  return api::ApiError::local(failure.code, std::string(kAssignFailed) + failure.message);
}

}  // namespace

Outcome<Uploaded> admin_upload(Reach reach, shell::Body body) {
  auto* raw = std::get_if<shell::RawBody>(&body);
  if (!raw) co_return std::unexpected(bad_file());
  const auto still = still_length(header_text(raw->headers, "x-still"));
  // A still longer than the whole body is refused, which also keeps the subtraction below from
  // wrapping round. With 10 bytes, a still of 10 passes and 11 does not.
  if (!still || *still > raw->bytes.size()) co_return std::unexpected(bad_file());
  // Only the video's share counts towards the limit, not the still.
  if (raw->bytes.size() - *still > kUploadVideoBytes)
    co_return std::unexpected(api::ApiError::local("too_large", "That video is over 95 MB. Pick a shorter one."));
  const std::string title = form_title(header_text(raw->headers, "x-title"));
  auto path = api::admin_upload_path(header_text(raw->headers, "x-kind"), header_text(raw->headers, "x-aspect"),
                                     *still, title);
  if (!path) co_return std::unexpected(api::ApiError::local("bad_kind", "Pick what this video is for."));

  const account::Tokens tokens(reach.studio.token_store, reach.blocking);
  auto signed_in = co_await account::token(tokens);
  if (!signed_in) co_return std::unexpected(std::move(signed_in.error()));
  const auto state = co_await account::status(reach.studio.api, tokens);
  if (!state) co_return std::unexpected(state.error());
  // Three results are possible: an error when the account may not upload, an empty target when the
  // video is given to no one, or the user id to give it to.
  auto target = account::upload_target(*state, header_text(raw->headers, "x-user"));
  if (!target) co_return std::unexpected(std::move(target.error()));

  // The token is not moved here, since giving the video away needs it again. The bytes are moved
  // and are gone afterwards.
  auto job = co_await reach.studio.api.admin_upload(*signed_in, std::move(*path), std::move(raw->bytes));
  if (!job) co_return std::unexpected(std::move(job.error()));
  if (!*target) co_return Uploaded{std::move(*job), std::nullopt};
  auto given = co_await reach.studio.api.admin_assign(std::move(*signed_in), *job, std::move(**target));
  // The video is already stored at this point, so the error has to say so.
  if (!given) co_return std::unexpected(assign_failure(given.error()));
  co_return Uploaded{std::move(*job), std::move(*given)};
}

}  // namespace library_admin
