#pragma once
// A person's photo from an allowed picture host as a "data:" URL the page
// shows directly. No token is read, so it works while signed out.
#include <cstdint>
#include <string>

#include "api/api.hpp"
#include "library/downloads.hpp"

namespace library {

// The largest photo fetched.
inline constexpr std::uint64_t kPhotoBytes = 4194304;

// "data:" + the picture's type + ";base64," + its bytes in padded Base64.
std::string data_url(const api::Picture& picture);

// The photo at `url` (https on the picture domains or the maker's domain, or
// below the base; every redirect checked), at most 4 MiB, as a "data:" URL.
Outcome<std::string> photo(api::Api api, std::string url);

}  // namespace library
