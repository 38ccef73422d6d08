/*
 * Holds the checks that decide which addresses, ids, handles and times are accepted. Address rules
 * work in two ways: under() compares text against a fixed folder, while https_host_in() parses the
 * URL and compares its host. Nothing here keeps state or sends anything, and bad input gives
 * false, none or an error.
 */
#include "api/rules.hpp"

#include <algorithm>
#include <charconv>

#include "addresses/service.hpp"
#include "api/url.hpp"
#include "base/text.hpp"

namespace api {
namespace {

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Accepts one leading sign and needs the whole text to be a number; empty text gives none.
std::optional<std::int64_t> read_int(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // from_chars takes "-" but not "+", so without this test "+-5" would read as -5.
    if (text.starts_with('-')) return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian; a day past the
// month's end runs on into the next month).
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  // Days before the month in a March-based year: March gives 0, April (153 + 2) / 5 = 31.
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 146097 days make 400 years, and 719468 moves day 0 to 1970-01-01. That date has era 4 and
  // day_of_era 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

std::string sample_prefix() {
  return "https://" + std::string(addresses::kMediaHost) + "/battles-media/ai-studio/sample/";
}

// True only for something below the prefix; the prefix alone fails. The prefix should end in "/",
// as sample_prefix() does, since nothing here tests for a boundary.
bool under(std::string_view prefix, std::string_view url) {
  if (!url.starts_with(prefix) || url.size() == prefix.size()) return false;
  const std::string_view rest = url.substr(prefix.size());
  // These could lead out of the folder or leave an empty path part. The test is on plain text, so
  // a name like "a..b" is refused too.
  if (rest.starts_with('/') || rest.find("..") != std::string_view::npos || rest.find("//") != std::string_view::npos)
    return false;
  return rest.find_first_of("#%?@\\") == std::string_view::npos;
}

// Binds only requests that began in the sample folder: those must also end there, and all others
// pass.
bool redirect_kept(std::string_view requested, std::string_view final_url) {
  const std::string prefix = sample_prefix();
  return !under(prefix, requested) || under(prefix, final_url);
}

bool https_host_in(std::string_view text, std::span<const std::string_view> domains) {
  const auto url = url::parse(text);
  if (!url || url->scheme != "https" || url->port || !url->username.empty() || !url->host) return false;
  const std::string_view host = *url->host;
  // The character before the suffix must be a dot: for domain "b.c", host "a.b.c" passes and
  // "ab.c" does not.
  return std::ranges::any_of(domains, [host](std::string_view domain) {
    return host == domain ||
           (host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.');
  });
}

bool stage_image_url_ok(std::string_view url) {
  const std::string_view maker[] = {addresses::kMakerDomain};
  return https_host_in(url, addresses::kPictureDomains) || https_host_in(url, maker);
}

std::optional<std::string> admin_avatar_url(const std::optional<std::string>& url) {
  if (!url) return std::nullopt;
  std::string address = *url;
  // A site path gets the site's origin in front. "//" starts a host name, not a path, so such text
  // is left as given for the check below.
  if (address.starts_with('/') && !address.starts_with("//")) address = std::string(addresses::kSiteOrigin) + address;
  if (!stage_image_url_ok(address)) return std::nullopt;
  return address;
}

bool valid_id(std::string_view id) {
  return !id.empty() && id.size() <= 64 && std::ranges::all_of(id, [](char c) {
    return is_ascii_alnum(c) || c == '-' || c == '_';
  });
}

// Gives the handle without blanks or leading "@": " @@abc " becomes "abc". Blanks are trimmed only
// once, before the "@" signs, so "@ abc" fails.
std::expected<std::string, ApiError> live_handle(std::string_view text) {
  std::string_view handle = base::trim_unicode(text);
  while (handle.starts_with('@')) handle.remove_prefix(1);
  const bool ok = handle.size() >= 2 && handle.size() <= 50 && std::ranges::all_of(handle, [](char c) {
    return is_ascii_alnum(c) || c == '.' || c == '_';
  });
  if (!ok)
    return std::unexpected(ApiError::local(
        "invalid_handle", "Enter a TikTok handle of 2 to 50 letters, digits, dots or underscores."));
  return std::string(handle);
}

bool tiktok_user_id_ok(std::string_view text) {
  return !text.empty() && text.size() <= 25 && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Relies on kApiOrigin holding "://". The closing slash makes a prefix test match the whole host.
std::string live_socket_prefix() {
  std::string_view host = addresses::kApiOrigin;
  host.remove_prefix(host.find("://") + 3);
  return "wss://" + std::string(host.substr(0, host.find('/'))) + "/";
}

// Works to the whole second: "1970-01-02T00:00:01" gives 86401000. Second 60 is allowed and runs
// into the next minute.
std::optional<std::uint64_t> iso_ms(std::string_view text) {
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':') return std::nullopt;
  const auto year = read_int(text.substr(0, 4));
  const auto month = read_int(text.substr(5, 2));
  const auto day = read_int(text.substr(8, 2));
  const auto hour = read_int(text.substr(11, 2));
  const auto minute = read_int(text.substr(14, 2));
  const auto second = read_int(text.substr(17, 2));
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour < 0 || *hour > 23 || *minute < 0 ||
      *minute > 59 || *second < 0 || *second > 60)
    return std::nullopt;
  const std::int64_t seconds =
      days_from_civil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
  // A time before 1970 would wrap to a huge number in the unsigned cast.
  if (seconds < 0) return std::nullopt;
  return static_cast<std::uint64_t>(seconds) * 1000;
}

}  // namespace api
