#pragma once
// The failure of a command that needs the user's device token and finds none.
#include "api/api_error.hpp"

namespace api {

inline constexpr const char* kSignInMessage = "Sign in with your Zarnell Zovuzo account";

inline ApiError signed_out() { return ApiError::local("signed_out", kSignInMessage); }

}  // namespace api
