/*
 * Turns the service's account record into the state that pages see, and decides from that state
 * whether and for whom an upload may go ahead.
 */
#include "account/status.hpp"

#include "api/signed_out.hpp"
#include "json/write_record.hpp"

namespace account {
namespace {

// An absent text becomes JSON null, so the key stays in the object.
json::Value optional_text(const std::optional<std::string>& text) { return text ? json::Value(*text) : json::Value(); }

}  // namespace

AccountStatus AccountStatus::signed_in_as(const api::Me& me) {
  AccountStatus state;
  state.signed_in = true;
  state.email = me.email;
  state.tiktok = me.tiktok;
  state.is_admin = me.is_admin;
  state.live_captions = me.live_captions;
  state.labs = me.labs;
  // Admins may upload even when their own flag is off: upload false with is_admin true gives true.
  state.upload = me.upload || me.is_admin;
  return state;
}

json::Value AccountStatus::to_value() const {
  json::Object object;
  object.set("signedIn", signed_in);
  object.set("email", optional_text(email));
  object.set("tiktok", json::to_value(tiktok));
  object.set("isAdmin", is_admin);
  object.set("liveCaptions", live_captions);
  object.set("phoneSend", phone_send);
  object.set("labs", json::to_value(labs));
  object.set("upload", upload);
  return object;
}

// An admin's non-empty handle is returned as the target. From anyone else the handle is ignored
// without an error, and the answer is nullopt, as it is for an admin's empty handle.
std::expected<std::optional<std::string>, api::ApiError> upload_target(const AccountStatus& state,
                                                                       const std::string& handle) {
  if (!state.signed_in) return std::unexpected(api::signed_out());
  if (!state.upload)
    return std::unexpected(
        api::ApiError::local("forbidden", "Adding your own videos is not turned on for this account."));
  if (state.is_admin && !handle.empty()) return handle;
  return std::nullopt;
}

}  // namespace account
