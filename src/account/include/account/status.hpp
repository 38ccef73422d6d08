#pragma once
// The account state the front end shows, built from the service's account
// view, and the small rules on it.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "api/account.hpp"
#include "api/api_error.hpp"
#include "json/value.hpp"

namespace account {

struct AccountStatus {
  bool signed_in = false;
  std::optional<std::string> email;
  std::optional<api::TiktokLink> tiktok;
  bool is_admin = false;
  bool live_captions = false;
  // Every state built from a reply carries false: nothing in the studio
  // passes the view's phone-send permission on.
  bool phone_send = false;
  api::Labs labs;
  bool upload = false;  // an administrator may always upload

  // The state of a signed-in account described by `me`.
  static AccountStatus signed_in_as(const api::Me& me);

  // {"signedIn", "email", "tiktok": null or {"username", "avatarUrl"},
  //  "isAdmin", "liveCaptions", "phoneSend", "labs": {"roomfx", "stage"},
  //  "upload"} in that order.
  json::Value to_value() const;

  bool operator==(const AccountStatus&) const = default;
};

// Where an administrator's upload goes: signed out is "signed_out"; without
// "upload" it is "forbidden"; otherwise the handle when the account is an
// administrator and the handle is not empty, else none (the account itself).
std::expected<std::optional<std::string>, api::ApiError> upload_target(const AccountStatus& state,
                                                                       const std::string& handle);

}  // namespace account
