/*
 * Parses web addresses in the manner of the WHATWG URL rules and writes them back in a normal
 * form. `parse` cleans the text and looks for a scheme, then sends it down one of three ways: an
 * opaque path for schemes outside the table, `parse_authority` for a full address, or
 * `parse_relative` for one that leans on a base. The last two end in `finish`, which resolves the
 * path and encodes the query and fragment. Failure is an empty optional throughout, and the pieces
 * passed between the helpers are views into the cleaned text, copied only when they are stored in
 * the `Url`.
 */
#include "api/url.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "base/hex.hpp"
#include "base/text.hpp"
#include "idna.hpp"

namespace api::url {
namespace {

// Being in this table is what makes a scheme special, and the number is the port left out of the
// written address. "file" is absent, and `parse` turns it away by name.
constexpr std::array<std::pair<std::string_view, std::uint16_t>, 5> kSpecialSchemes = {
    {{"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}, {"ftp", 21}}};

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  for (const auto& [name, port] : kSpecialSchemes)
    if (name == scheme) return port;
  return std::nullopt;
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
using base::is_digit;
bool is_hex(char c) { return base::hex_digit(c).has_value(); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_slash(char c) { return c == '/' || c == '\\'; }

// Leading and trailing C0 controls and spaces go; tabs and newlines anywhere go.
std::string preprocess(std::string_view input) {
  // The cast matters where char is signed: the bytes of UTF-8 text would be negative there and
  // would be trimmed as if they were controls.
  auto c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!input.empty() && c0_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && c0_or_space(input.back())) input.remove_suffix(1);
  std::string out;
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

// Names the part of the address being written, since a character that is plain in one part can be
// a delimiter in another.
enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

// No set contains "%", so escapes already in the text stay as they are: "a%20b" is not turned into
// "a%2520b".
bool needs_encoding(unsigned char c, EncodeSet set) {
  // Controls, DEL and every byte of a non-ASCII character are escaped in all sets.
  if (c < 0x20 || c > 0x7E) return true;
  const auto in = [c](std::string_view chars) { return chars.find(static_cast<char>(c)) != std::string_view::npos; };
  switch (set) {
    case EncodeSet::C0Control: return false;
    case EncodeSet::Fragment: return in(" \"<>`");
    case EncodeSet::Query: return in(" \"#<>");
    case EncodeSet::SpecialQuery: return in(" \"#<>'");
    case EncodeSet::Path: return in(" \"#<>?`{}");
    case EncodeSet::Userinfo: return in(" \"#<>?`{}/:;=@[\\]^|");
  }
  return false;
}

std::string percent_encode(std::string_view text, EncodeSet set) {
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (needs_encoding(c, set))
      base::append_percent_escape(out, c);
    else
      out += ch;
  }
  return out;
}

// One IPv4 part: decimal, "0x" hexadecimal or "0" octal.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && lower(part[1]) == 'x') {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  // Only a bare "0x" gets here with nothing left, and it counts as zero.
  if (part.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : part) {
    int digit = 0;
    if (const auto hex = base::hex_digit(c); radix == 16 && hex) digit = *hex;
    else if (is_digit(c) && c - '0' < radix) digit = c - '0';
    else return std::nullopt;
    value = value * radix + digit;
    // Checking after each digit keeps the 64-bit value from wrapping on long input: it stays at or
    // below about 2^40 before the next multiplication by at most 16.
    if (value > 0xFFFFFFFFull * 256) return std::nullopt;  // far beyond any valid address
  }
  return value;
}

// The pieces of `text` between `separator`s; an empty text is one empty piece.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

// A domain whose last label is a number is an IPv4 address (or invalid).
bool ends_in_number(std::string_view host) {
  auto parts = split(host, '.');
  // One trailing dot is allowed, so "1.2.3.4." is judged by its "4".
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // Digits alone are enough even when they are no valid number: "a.09" is sent to `parse_ipv4` and
  // refused there, not kept as a name.
  if (!last.empty() && std::ranges::all_of(last, is_digit)) return true;
  return ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view host) {
  auto parts = split(host, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto number = ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  // The limit is 256 to the power of the bytes left: 2^32 for a single part, 2^24 for two, 2^8 for
  // four.
  if (numbers.back() >= (1ull << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = numbers.back();
  // Part 0 is shifted by 24 bits, part 1 by 16 and part 2 by 8.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// Bracketed IPv6 text: checked for its characters and lower-cased (not
// re-serialised in its compressed form; nothing here compares such hosts).
std::optional<std::string> parse_ipv6(std::string_view inside) {
  // The brackets are already off here; they are put back on return, so "[FE80::1]" is stored as
  // "[fe80::1]".
  if (inside.empty() || inside.find(':') == std::string_view::npos) return std::nullopt;
  std::string out;
  for (char c : inside) {
    if (!is_hex(c) && c != ':' && c != '.') return std::nullopt;
    out += lower(c);
  }
  return "[" + out + "]";
}

bool forbidden_domain_char(unsigned char c) {
  return c <= 0x20 || c == 0x7F || std::string_view("#%/:<>?@[\\]^|").find(static_cast<char>(c)) !=
                                       std::string_view::npos;
}

// The order counts: escapes are decoded first, then the name is made ASCII, and only then are
// forbidden characters looked for. A delimiter hidden as an escape, as in "a%2Fb", is therefore
// refused instead of becoming part of the host.
std::optional<std::string> parse_host(std::string_view input) {
  if (input.empty()) return std::nullopt;
  if (input.front() == '[') {
    if (input.back() != ']') return std::nullopt;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  auto ascii = idna::to_ascii(base::percent_decode(input));
  if (!ascii || ascii->empty()) return std::nullopt;
  if (std::ranges::any_of(*ascii, [](char c) { return forbidden_domain_char(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

// The escaped forms count as dots because segments are compared before any decoding.
bool single_dot(std::string_view segment) {
  return segment == "." || segment == "%2e" || segment == "%2E";
}
bool double_dot(std::string_view segment) {
  std::string lowered;
  for (char c : segment) lowered += lower(c);
  return lowered == ".." || lowered == ".%2e" || lowered == "%2e." || lowered == "%2e%2e";
}

// Appends the segments of `input` (a path without query or fragment) to
// `segments`, resolving "." and "..".
void push_path(std::vector<std::string>& segments, std::string_view input) {
  std::size_t start = 0;
  while (true) {
    std::size_t end = start;
    while (end < input.size() && !is_slash(input[end])) ++end;
    const std::string_view segment = input.substr(start, end - start);
    const bool last = end >= input.size();
    if (double_dot(segment)) {
      // A ".." at the root has nothing to remove and is ignored, so a path can't climb above it.
      if (!segments.empty()) segments.pop_back();
      // A closing ".." or "." names a folder, and the empty segment keeps its trailing slash:
      // "a/b/.." becomes "/a/".
      if (last) segments.emplace_back();
    } else if (single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(percent_encode(segment, EncodeSet::Path));
    }
    if (last) break;
    start = end + 1;
  }
}

// The reverse of `join_path`: "/a/b" gives "a" and "b", and "/" gives one empty segment. The
// segments are already encoded and are not encoded again.
std::vector<std::string> split_path(std::string_view path) {
  if (path.empty()) return {};
  std::vector<std::string> segments;
  for (std::string_view segment : split(path.substr(1), '/')) segments.emplace_back(segment);  // after the "/"
  return segments;
}

std::string join_path(const std::vector<std::string>& segments) {
  if (segments.empty()) return "/";
  std::string out;
  for (const auto& segment : segments) out += "/" + segment;
  return out;
}

// Takes what follows the first `mark` off the end of `rest`; none without one.
std::optional<std::string_view> cut_after(std::string_view& rest, char mark) {
  const auto at = rest.find(mark);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view after = rest.substr(at + 1);
  rest = rest.substr(0, at);
  return after;
}

// Path, query and fragment of `rest` (which starts at the path) onto `url`,
// the path relative to `segments`.
void finish(Url& url, std::vector<std::string> segments, std::string_view rest) {
  // The fragment has to be cut first, because a "?" behind the "#" belongs to it: "/a#b?c" has the
  // fragment "b?c" and no query.
  const auto fragment = cut_after(rest, '#');
  const auto query = cut_after(rest, '?');
  if (!rest.empty()) {
    // Only one slash is the separator; a second one starts an empty segment that is kept.
    if (is_slash(rest.front())) rest.remove_prefix(1);
    push_path(segments, rest);
  }
  url.path = join_path(segments);
  if (query) url.query = percent_encode(*query, EncodeSet::SpecialQuery);
  if (fragment) url.fragment = percent_encode(*fragment, EncodeSet::Fragment);
}

// Authority then path, query and fragment.
std::optional<Url> parse_authority(std::string scheme, std::string_view rest) {
  std::size_t end = 0;
  while (end < rest.size() && !is_slash(rest[end]) && rest[end] != '?' && rest[end] != '#') ++end;
  std::string_view authority = rest.substr(0, end);
  Url url;
  url.scheme = std::move(scheme);
  // The last "@" ends the user part, so in "a@b@host" the user name is "a@b", stored as "a%40b".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at);
    // Without a colon the position is npos, and the `substr` below takes the whole text as the
    // user name.
    const auto colon = userinfo.find(':');
    url.username = percent_encode(userinfo.substr(0, colon), EncodeSet::Userinfo);
    if (colon != std::string_view::npos)
      url.password = percent_encode(userinfo.substr(colon + 1), EncodeSet::Userinfo);
    authority = authority.substr(at + 1);
  }
  std::string_view host_text = authority;
  std::string_view port_text;
  bool has_port = false;
  const auto bracket = authority.rfind(']');
  // Colons inside an IPv6 address must not start a port, so only one behind the closing bracket
  // counts: "[::1]:8080" splits at the last colon.
  if (const auto colon = authority.rfind(':');
      colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    host_text = authority.substr(0, colon);
    port_text = authority.substr(colon + 1);
    has_port = true;
  }
  auto host = parse_host(host_text);
  if (!host) return std::nullopt;
  url.host = std::move(*host);
  // A colon with nothing after it, as in "host:", is accepted and means no port.
  if (has_port && !port_text.empty()) {
    if (!std::ranges::all_of(port_text, is_digit)) return std::nullopt;
    std::uint32_t port = 0;
    for (char c : port_text) {
      port = port * 10 + static_cast<std::uint32_t>(c - '0');
      // Tested at each digit so that a long run of digits ends here before the 32-bit value can
      // overflow.
      if (port > 65535) return std::nullopt;
    }
    if (port != default_port(url.scheme)) url.port = static_cast<std::uint16_t>(port);
  }
  finish(url, {}, rest.substr(end));
  return url;
}

// Tries the forms from most to least complete: "//host" keeps only the scheme, "/path" also the
// authority, "#f" everything but the fragment, and "?q" the path as well.
std::optional<Url> parse_relative(const Url& base, std::string_view rest) {
  if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) return parse_authority(base.scheme, rest.substr(2));
  Url url = base;
  url.fragment.reset();
  if (!rest.empty() && is_slash(rest.front())) {
    url.query.reset();
    finish(url, {}, rest);
    return url;
  }
  if (!rest.empty() && rest.front() == '#') {
    url.fragment = percent_encode(rest.substr(1), EncodeSet::Fragment);
    return url;
  }
  std::vector<std::string> segments = split_path(base.path);
  if (!rest.empty() && rest.front() == '?') {
    url.query.reset();
    finish(url, std::move(segments), rest);
    return url;
  }
  // The base's last segment is its file name and is replaced: "c" against "/a/b" gives "/a/c". For
  // "?q" above it stays.
  if (!segments.empty()) segments.pop_back();
  url.query.reset();
  finish(url, std::move(segments), rest);
  return url;
}

// The scheme at the start of `input` (lower case) when there is one.
std::optional<std::string> leading_scheme(std::string_view input) {
  if (input.empty() || !is_alpha(input[0])) return std::nullopt;
  std::string scheme;
  for (char c : input) {
    if (c == ':') return scheme;
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    scheme += lower(c);
  }
  return std::nullopt;
}

}  // namespace

bool Url::special() const { return default_port(scheme).has_value(); }

// The whole address without its fragment, not just path and query. User name, password and port
// appear only when set.
std::string Url::request_target() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += *host;
    if (port) out += ":" + std::to_string(*port);
  }
  out += path;
  if (query) out += "?" + *query;
  return out;
}

std::string Url::href() const { return fragment ? request_target() + "#" + *fragment : request_target(); }

std::optional<Url> parse(std::string_view raw, const Url* base) {
  // Everything below holds views into this string, so it must live until the `Url` has its own
  // copies.
  const std::string input = preprocess(raw);
  const std::string_view text = input;
  if (auto scheme = leading_scheme(text)) {
    std::string_view rest = text.substr(scheme->size() + 1);
    if (*scheme == "file") return std::nullopt;
    // For other schemes, such as "mailto:", the rest stays one path: no host, and no query or
    // fragment is split off.
    if (!default_port(*scheme)) {
      Url url;
      url.scheme = std::move(*scheme);
      url.path = percent_encode(rest, EncodeSet::C0Control);
      return url;
    }
    const bool authority_follows = rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1]);
    // "https:page" against an https base is a relative address. Without such a base, or with two
    // slashes, the slashes are skipped however many there are, so "https:/host" still names a
    // host.
    if (!authority_follows && base && base->scheme == *scheme) return parse_relative(*base, rest);
    while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
    return parse_authority(std::move(*scheme), rest);
  }
  if (!base || !base->special()) return std::nullopt;
  return parse_relative(*base, text);
}

}  // namespace api::url
