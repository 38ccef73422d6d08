#pragma once
// Domain to ASCII as the URL Standard asks: UTS #46 through ICU, non-transitional,
// with bidi and joiner checks and without the hyphen and length checks.
#include <optional>
#include <string>
#include <string_view>

namespace api::idna {

// The ASCII (punycode, lower-case) form of a UTF-8 domain; none when it fails.
std::optional<std::string> to_ascii(std::string_view domain);

}  // namespace api::idna
