#pragma once
// Small text helpers of the shell: quoting for JSON and script, URI decoding.
#include <optional>
#include <string>
#include <string_view>

namespace shell::text {

// `text` as a double-quoted JSON string; also a safe JavaScript string literal
// (U+2028 and U+2029 are escaped, and "</" cannot close a script element).
std::string quote(std::string_view text);

// Percent-decoding of a URI path; nothing for a malformed escape or a NUL byte.
std::optional<std::string> percent_decode(std::string_view text);

// The media type a file is served with, by its extension.
std::string_view mime_type(std::string_view path);

}  // namespace shell::text
