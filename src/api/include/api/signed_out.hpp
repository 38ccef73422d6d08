#pragma once
// The failure of a command that needs the user's device token and finds none.
#include "api/api_error.hpp"
#include "api/messages.hpp"

namespace api {

inline ApiError signed_out() { return ApiError::local("signed_out", sign_in_message()); }

}  // namespace api
