#include "support_state/scrub.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "addresses/service.hpp"
#include "base/text.hpp"
#include "support_state/ip_address.hpp"

namespace support_state {
namespace {

using base::Scalar;

bool is_ascii_alnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_ascii_alnum_byte(char c) { return is_ascii_alnum(static_cast<unsigned char>(c)); }
bool is_one_of(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

// Copies the characters outside runs of `in_run`, and each run as `rewrite`
// gives it (none: the run as it is).
std::string rewrite_runs(std::string_view text, const std::function<bool(char32_t)>& in_run,
                         const std::function<std::optional<std::string>(std::string_view)>& rewrite) {
  std::string out;
  out.reserve(text.size());
  const std::vector<Scalar> chars = base::scalars(text);
  for (std::size_t i = 0; i < chars.size();) {
    if (!in_run(chars[i].code)) {
      out.append(text.substr(chars[i].offset, chars[i].length));
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < chars.size() && in_run(chars[end].code)) ++end;
    const std::size_t from = chars[i].offset;
    const std::string_view run = text.substr(from, chars[end - 1].offset + chars[end - 1].length - from);
    const auto replaced = rewrite(run);
    out.append(replaced ? std::string_view(*replaced) : run);
    i = end;
  }
  return out;
}

// Pass 2: a web address keeps its scheme, host and path; a file address
// becomes a plain path for the path pass.
std::optional<std::string> web_address(std::string_view run) {
  const std::size_t marker = run.find("://");
  if (marker == std::string_view::npos) return std::nullopt;
  const std::string_view scheme = run.substr(0, marker);
  std::string_view rest = run.substr(marker + 3);
  rest = rest.substr(0, rest.find_first_of("?#"));
  const std::size_t at = rest.substr(0, rest.find('/')).rfind('@');
  if (at != std::string_view::npos) rest.remove_prefix(at + 1);
  if (scheme.size() >= 4 && base::equal_ignoring_ascii_case(scheme.substr(scheme.size() - 4), "file"))
    return std::string(scheme.substr(0, scheme.size() - 4)) + " " + std::string(rest);
  return std::string(scheme) + "://" + std::string(rest);
}

// Pass 3: e-mail addresses and handles.
std::optional<std::string> mail_or_handle(std::string_view run) {
  const std::size_t at = run.find('@');
  if (at == std::string_view::npos || run == "@") return std::nullopt;
  return at == 0 ? "<user>" : "<email>";
}

// Pass 5: IP addresses, also with trailing "." and ":" after them.
std::optional<std::string> ip_address(std::string_view run) {
  if (run.size() < 3) return std::nullopt;
  if (is_ip_address(run)) return "<ip>";
  const std::size_t last = run.find_last_not_of(".:");
  if (last != std::string_view::npos && last + 1 < run.size() && is_ip_address(run.substr(0, last + 1))) return "<ip>";
  return std::nullopt;
}

// Pass 6: the service's own tokens, by their prefix.
std::optional<std::string> prefixed_token(std::string_view run) {
  for (const std::string_view prefix : addresses::kTokenPrefixes)
    if (run.size() > prefix.size() && run.starts_with(prefix)) return "<secret>";
  return std::nullopt;
}

// Pass 7: three dot-separated parts of at least 8 characters, with a digit.
std::optional<std::string> three_part_token(std::string_view run) {
  if (std::ranges::count(run, '.') != 2 || std::ranges::none_of(run, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const std::size_t first = run.find('.');
  const std::size_t second = run.find('.', first + 1);
  if (first < 8 || second - first - 1 < 8 || run.size() - second - 1 < 8) return std::nullopt;
  return "<secret>";
}

// Pass 8: a part between "/" of 24 characters or more.
std::optional<std::string> long_token(std::string_view run) {
  std::size_t part = 0;
  for (const char c : run) {
    part = c == '/' ? 0 : part + 1;
    if (part >= 24) return "<secret>";
  }
  return std::nullopt;
}

// Pass 4: file-system paths, walked character by character.
class PathPass {
 public:
  explicit PathPass(std::string_view text) : text_(text), chars_(base::scalars(text)) {}

  std::string run() {
    std::string out;
    out.reserve(text_.size());
    for (std::size_t i = 0; i < chars_.size();) {
      if (!starts_path(i)) {
        out.append(bytes(i, i + 1));
        ++i;
        continue;
      }
      const std::size_t end = path_end(i);
      std::size_t name = end;
      while (name > i && code(name - 1) != '/' && code(name - 1) != '\\') --name;
      std::size_t name_end = name;
      while (name_end < end && (base::is_alphanumeric(code(name_end)) || is_one_of(code(name_end), U"-._")))
        ++name_end;
      while (name_end > name && code(name_end - 1) == '.') --name_end;
      if (has_extension(name, name_end)) {
        out += "<path>/";
        out.append(bytes(name, name_end));
        i = name_end;
      } else {
        out += "<path>";
        i = end;
      }
    }
    return out;
  }

 private:
  char32_t code(std::size_t i) const { return i < chars_.size() ? chars_[i].code : 0; }
  std::string_view bytes(std::size_t from, std::size_t to) const {
    const std::size_t begin = from < chars_.size() ? chars_[from].offset : text_.size();
    const std::size_t end = to < chars_.size() ? chars_[to].offset : text_.size();
    return text_.substr(begin, end - begin);
  }

  bool at_boundary(std::size_t i) const {
    return i == 0 || base::is_white_space(code(i - 1)) || is_one_of(code(i - 1), U"\"'(=[");
  }

  bool starts_path(std::size_t i) const {
    const std::size_t left = chars_.size() - i;
    if (left < 2) return false;
    const char32_t c = code(i), next = code(i + 1);
    if (c == '/' && (is_ascii_alnum(next) || is_one_of(next, U".~_")) && at_boundary(i)) return true;
    if (c == '~' && next == '/' && at_boundary(i)) return true;
    if (c == '\\' && next == '\\') return true;
    return left >= 3 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && next == ':' &&
           (code(i + 2) == '\\' || code(i + 2) == '/') && (i == 0 || !base::is_alphanumeric(code(i - 1)));
  }

  std::size_t path_end(std::size_t start) const {
    for (std::size_t i = start; i < chars_.size(); ++i) {
      const char32_t c = code(i);
      if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || is_one_of(c, U"\"'*<>?|")) return i;
      if (c == ' ' && i > start && is_one_of(code(i - 1), U",:;")) return i - 1;
    }
    return chars_.size();
  }

  // A dot after the name's first character, followed by 1 to 8 ASCII letters
  // or digits to the end of the name.
  bool has_extension(std::size_t name, std::size_t name_end) const {
    std::size_t dot = name_end;
    while (dot > name && code(dot - 1) != '.') --dot;
    if (dot <= name + 1) return false;  // no dot, or only the first character
    const std::size_t length = name_end - dot;
    if (length < 1 || length > 8) return false;
    for (std::size_t i = dot; i < name_end; ++i)
      if (!is_ascii_alnum(code(i))) return false;
    return true;
  }

  std::string_view text_;
  std::vector<Scalar> chars_;
};

}  // namespace

std::string bearer(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool after_bearer = false;
  std::size_t piece_start = 0;
  const auto take_piece = [&](std::string_view piece) {
    if (piece.empty()) return;
    out += after_bearer ? std::string_view("<secret>") : piece;
    const std::size_t first = piece.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const auto last = std::find_if(piece.rbegin(), piece.rend(), is_ascii_alnum_byte);
    after_bearer = first != std::string_view::npos &&
                   base::equal_ignoring_ascii_case(piece.substr(first, piece.rend() - last - first), "bearer");
  };
  for (const Scalar& c : base::scalars(text)) {
    if (!base::is_white_space(c.code)) continue;
    take_piece(text.substr(piece_start, c.offset - piece_start));
    out += ' ';
    piece_start = c.offset + c.length;
  }
  take_piece(text.substr(piece_start));
  return out;
}

std::string scrub(std::string_view text) {
  std::string out = bearer(text);
  out = rewrite_runs(out, [](char32_t c) { return !base::is_white_space(c) && !is_one_of(c, U"\"'<>"); }, web_address);
  out = rewrite_runs(out, [](char32_t c) { return base::is_alphanumeric(c) || is_one_of(c, U"._%+-@"); },
                     mail_or_handle);
  out = PathPass(out).run();
  out = rewrite_runs(out, [](char32_t c) { return is_ascii_alnum(c) || c == '.' || c == ':'; }, ip_address);
  out = rewrite_runs(out, [](char32_t c) { return is_ascii_alnum(c) || c == '-' || c == '_'; }, prefixed_token);
  out = rewrite_runs(out, [](char32_t c) { return is_ascii_alnum(c) || is_one_of(c, U"-._"); }, three_part_token);
  out = rewrite_runs(out, [](char32_t c) { return is_ascii_alnum(c) || is_one_of(c, U"-_+/="); }, long_token);
  return out;
}

}  // namespace support_state
