#pragma once
// The short-lived speech-service key the web service issues, and the pure
// rules around it: reading the key reply, when to renew, how long to wait
// after failures. The key text is a credential: it is never logged, shown or
// put into an error text.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace live_captions {

struct IssuedKey {
  std::string key;  // never empty
  std::uint64_t expires_at_ms = 0;  // wall clock, milliseconds since the UNIX epoch
  std::uint64_t ttl_sec = 0;        // 0 when the reply does not give it
  friend bool operator==(const IssuedKey&, const IssuedKey&) = default;
};

// Why a key request did not yield a key.
struct KeyNotEnabled {  // the account does not have live captions
  friend bool operator==(const KeyNotEnabled&, const KeyNotEnabled&) = default;
};
struct KeySignedOut {  // the device token was refused
  friend bool operator==(const KeySignedOut&, const KeySignedOut&) = default;
};
struct KeyRateLimited {
  std::optional<std::uint64_t> retry_after_sec;
  friend bool operator==(const KeyRateLimited&, const KeyRateLimited&) = default;
};
struct KeyOther {
  std::string text;  // "network", "bad body" or "status N"; never shown or logged
  friend bool operator==(const KeyOther&, const KeyOther&) = default;
};
using KeyFailure = std::variant<KeyNotEnabled, KeySignedOut, KeyRateLimited, KeyOther>;

using KeyOutcome = std::variant<IssuedKey, KeyFailure>;

namespace key {

inline constexpr std::string_view kPath = "/app/studio/v1/captions/key";
inline constexpr std::chrono::seconds kRequestLimit{15};

// The key request's address: `base` with every trailing "/" removed, then kPath.
std::string url(std::string_view base);

// A Retry-After header value of the key reply: like the web API client's
// rule, but white space around the number is trimmed first.
std::optional<std::uint64_t> retry_after(std::string_view value);

// Reads a key reply: its status, the Retry-After wait and the body.
KeyOutcome classify(std::uint16_t status, std::optional<std::uint64_t> retry_after_sec, std::string_view body);

// The wall-clock time from which the key is renewed: a fifth of its lifetime,
// at least 10 s, before it expires.
std::uint64_t refresh_at(const IssuedKey& key);

// The wait after `failures` consecutive failures: 1, 2, 4, ... seconds, at most 60.
std::chrono::seconds backoff(std::uint32_t failures);

}  // namespace key
}  // namespace live_captions
