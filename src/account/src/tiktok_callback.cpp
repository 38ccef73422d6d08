// The parts of a TikTok sign-in that only compute: the PKCE pair, reading the
// browser's request, and the answers it gets.
#include <sys/random.h>

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <optional>

#include "account/tiktok.hpp"
#include "addresses/service.hpp"
#include "base/hex.hpp"
#include "base/text.hpp"

namespace account {
namespace {

// Counted in bytes after decoding: a code of 1024 bytes is accepted, one of 1025 is treated as a
// denial.
constexpr std::size_t kLongestCode = 1024;

// application/x-www-form-urlencoded: "+" is a blank, "%XY" a byte; a "%"
// without two hexadecimal digits stays as it is. The bytes are read as UTF-8.
std::string form_decode(std::string_view text) {
  return base::to_valid_utf8(base::percent_decode(text, base::Plus::blank));
}

// The request line's words, split at single blanks.
std::array<std::string_view, 3> first_three_words(std::string_view line) {
  std::array<std::string_view, 3> words;
  for (auto& word : words) {
    // "GET /tiktok?code=a HTTP/1.1" gives its three words. With fewer blanks the remaining words
    // stay empty; with more, the text after the third word is dropped. Two blanks in a row yield
    // an empty word.
    const std::size_t blank = line.find(' ');
    word = line.substr(0, blank);
    if (blank == std::string_view::npos) break;
    line.remove_prefix(blank + 1);
  }
  return words;
}

std::string redirect_to(std::string_view location) {
  return "HTTP/1.1 302 Found\r\nLocation: " + std::string(location) +
         "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace

// Kept apart from the random source, so that fixed bytes give a fixed pair.
Pkce pkce_from(std::span<const std::uint8_t, 32> bytes) {
  Pkce pair;
  pair.verifier = base::hex_text(bytes);
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  // The digest is taken over the verifier's hexadecimal text, not over the 32 random bytes,
  // because the text is what is sent later for comparison with the challenge.
  EVP_Digest(pair.verifier.data(), pair.verifier.size(), digest.data(), &length, EVP_sha256(), nullptr);
  pair.challenge = base::hex_text(digest);
  return pair;
}

std::expected<Pkce, api::ApiError> pkce() {
  std::array<std::uint8_t, 32> bytes{};
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal. The loop continues
  // at the first unfilled byte, retries on EINTR, and gives up on any other failure, so a partly
  // filled buffer never becomes a verifier.
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::unexpected(api::ApiError::local("tiktok_failed", "TikTok sign-in could not start. Try again."));
    filled += static_cast<std::size_t>(got);
  }
  return pkce_from(bytes);
}

Callback callback(std::string_view request) {
  // The words and pairs below are views into this string, so it has to live until the function
  // returns; the code is copied out by decoding.
  const std::string text = base::to_valid_utf8(request);
  std::string_view line(text);
  if (const std::size_t end = line.find('\n'); end != std::string_view::npos) line = line.substr(0, end);
  if (line.ends_with('\r')) line.remove_suffix(1);

  const auto [method, target, version] = first_three_words(line);
  // The "?" is part of the prefix: "/tiktok" without a query does not match, nor does
  // "/tiktokx?code=a".
  constexpr std::string_view kPath = "/tiktok?";
  if (method != "GET" || !target.starts_with(kPath) || !version.starts_with("HTTP/1.")) return {};

  std::optional<std::string> code;
  std::string_view query = target.substr(kPath.size());
  // Takes one pair per round: "code=ab&&x=1" yields "code=ab", an empty pair that is skipped, and
  // "x=1", which is ignored.
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    const std::string key = form_decode(pair.substr(0, equals));
    // An error ends the reading at once and wins even over a code that came before it:
    // "code=a&error=b" is a denial.
    if (key == "error") return {Callback::Kind::Denied, {}};
    // A repeated key overwrites the earlier one. "code" without "=" decodes to an empty string,
    // which is refused below, unlike a query with no code at all.
    if (key == "code") code = form_decode(equals == std::string_view::npos ? "" : pair.substr(equals + 1));
  }
  if (!code) return {};
  if (code->empty() || code->size() > kLongestCode) return {Callback::Kind::Denied, {}};
  return {Callback::Kind::Code, std::move(*code)};
}

std::string not_found_answer() { return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"; }

std::string redirect_answer(bool succeeded) {
  const std::string landing = std::string(addresses::kSiteOrigin) + "/studio/signed-in";
  return redirect_to(succeeded ? landing : landing + "?e=1");
}

// Sent when the completion takes too long for a redirect to wait for its outcome. Content-Length
// is computed from the body, so the text can change freely.
std::string go_back_answer() {
  const std::string body =
      "<!doctype html><meta charset=utf-8><title>Zarnell Zovuzo</title><h1>Go back to Zarnell Zovuzo.</h1>\n";
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
         "Referrer-Policy: no-referrer\r\nContent-Security-Policy: default-src 'none'\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace account
