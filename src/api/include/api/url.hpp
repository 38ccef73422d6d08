#pragma once
// The part of the WHATWG URL Standard that address checks and redirect
// following need, so that a check and the request that follows it read an
// address the same way: the special schemes (http, https, ws, wss, ftp) in
// full, other schemes only as far as their scheme.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace api::url {

struct Url {
  std::string scheme;                 // lower case, without the ":"
  std::string username;               // percent-encoded
  std::string password;               // percent-encoded
  std::optional<std::string> host;    // serialised (ASCII, lower case); none for other schemes
  std::optional<std::uint16_t> port;  // none when absent or the scheme's default
  std::string path;                   // serialised; begins with "/" for the special schemes
  std::optional<std::string> query;   // without the "?"
  std::optional<std::string> fragment;  // without the "#"

  bool special() const;
  // The serialised URL.
  std::string href() const;
  // The serialised URL without its fragment: what is sent over the network.
  std::string request_target() const;
};

// Parses `input` (absolute, or relative to `base` when one is given). None
// when it fails, and for the "file" scheme, which nothing here fetches.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

}  // namespace api::url
