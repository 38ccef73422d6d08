#pragma once
// Adding a video file with its still picture to the web service: the page
// sends the file's bytes as the command's raw body and its details in
// headers; the bytes are handed on to the upload as they came, never copied.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"
#include "library/downloads.hpp"
#include "shell/command.hpp"

namespace library_admin {

struct Uploaded {
  std::string jobId;
  std::optional<json::Value> assign;  // the service's answer to giving it away; null when kept
};

// The largest video part: the body without its still picture.
inline constexpr std::uint64_t kUploadVideoBytes = 99614720;

// The value of the first header named `name` (any case) when every byte is
// visible ASCII or a tab; empty otherwise, and when there is none.
std::string header_text(const std::vector<shell::Header>& headers, std::string_view name);

// Decimal digits with one leading "+" allowed, up to 2^64 - 1; none else.
std::optional<std::uint64_t> still_length(std::string_view text);

// The header text read as the value of a form pair "t": it ends at "&" or
// "#", "+" is a blank, "%" and two hexadecimal digits one byte, tabs are
// dropped, and invalid UTF-8 becomes U+FFFD.
std::string form_title(std::string_view text);

// Uploads the raw body; an administrator may give the new video to the user
// named in "x-user". The file's checks come before the token is read.
library::Outcome<Uploaded> admin_upload(library::Reach reach, shell::Body body);

}  // namespace library_admin
template <>
inline constexpr auto json::shape<library_admin::Uploaded> =
    json::record("Uploaded", json::field("jobId", &library_admin::Uploaded::jobId),
                 json::field("assign", &library_admin::Uploaded::assign).null_when_none());
