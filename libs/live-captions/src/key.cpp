/*
 * Holds the rules for getting and renewing keys, without any I/O or state of its own. It builds
 * the request address, reads the reply into a key or a kind of failure, and works out when to
 * renew or retry. `classify` decides by status and consults the body for 200 and 401 alone.
 */
#include "live_captions/key.hpp"

#include <algorithm>
#include <limits>

#include "base/retry_after.hpp"
#include "json/parse.hpp"

namespace live_captions::key {

namespace {

// A JSON integer from 0 to the largest unsigned 64-bit value; fractions and
// negative numbers do not count.
std::optional<std::uint64_t> whole_number(const json::Object& object, std::string_view name) {
  const json::Value* value = object.find(name);
  if (!value || !value->if_unsigned()) return std::nullopt;
  return *value->if_unsigned();
}

KeyOutcome read_key(const json::Object* document) {
  if (!document) return KeyOther{"bad body"};
  const json::Value* key = document->find("key");
  const json::String* text = key ? key->if_string() : nullptr;
  const auto expires_at = whole_number(*document, "expiresAt");
  if (!text || text->empty() || !expires_at) return KeyOther{"bad body"};
  // A missing or unusable `ttlSec` becomes 0, which leaves `refresh_at` its shortest lead of ten
  // seconds.
  return IssuedKey{*text, *expires_at, whole_number(*document, "ttlSec").value_or(0)};
}

bool says_not_enabled(const json::Object* document) {
  const json::Value* error = document ? document->find("error") : nullptr;
  return error && error->if_string() && *error->if_string() == "not_enabled";
}

}  // namespace

std::string url(std::string_view base) {
  while (base.ends_with('/')) base.remove_suffix(1);
  return std::string(base) + std::string(kPath);
}

std::optional<std::uint64_t> retry_after(std::string_view value) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!value.empty() && blank(value.front())) value.remove_prefix(1);
  while (!value.empty() && blank(value.back())) value.remove_suffix(1);
  return base::retry_after_seconds(value);
}

KeyOutcome classify(std::uint16_t status, std::optional<std::uint64_t> retry_after_sec, std::string_view body) {
  // A body that is not JSON is no error by itself: some statuses ignore it.
  const auto parsed = json::parse(body);
  const json::Object* document = parsed ? parsed->if_object() : nullptr;
  switch (status) {
    case 200: return read_key(document);
    case 401: return says_not_enabled(document) ? KeyFailure{KeyNotEnabled{}} : KeyFailure{KeySignedOut{}};
    case 403: return KeyNotEnabled{};
    case 429: return KeyRateLimited{retry_after_sec};
    default: return KeyOther{"status " + std::to_string(status)};
  }
}

// Renewal is due a fifth of the lifetime before expiry, but at least ten seconds: 600 s gives a
// lead of 120 s, and 30 s gives 10 s rather than 6. A lead longer than the expiry time itself
// yields 0, so the unsigned subtraction cannot wrap.
std::uint64_t refresh_at(const IssuedKey& key) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Saturates where the multiplication would overflow.
  const std::uint64_t lifetime_ms = key.ttl_sec > kMax / 1000 ? kMax : key.ttl_sec * 1000;
  const std::uint64_t lead = std::max<std::uint64_t>(lifetime_ms / 5, 10'000);
  return lead > key.expires_at_ms ? 0 : key.expires_at_ms - lead;
}

// Doubles from one second: failures 1, 2, 3 give 1, 2, 4 s, and from the seventh on 60 s. Capping
// the exponent at 16 keeps the shift within 64 bits.
std::chrono::seconds backoff(std::uint32_t failures) {
  const std::uint32_t exponent = std::min<std::uint32_t>(failures == 0 ? 0 : failures - 1, 16);
  return std::chrono::seconds(std::min<std::uint64_t>(std::uint64_t{1} << exponent, 60));
}

}  // namespace live_captions::key
