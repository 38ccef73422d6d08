#include "json/text_source.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "base/utf8.hpp"

namespace json {
namespace {

// Bytes that end the plain run of a string: '"', '\\' and control characters.
constexpr bool is_plain(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\' && c < 0x80; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed UTF-8 sequence at p (which starts with a byte >=
// 0x80), or 0 when it is not one.
std::size_t utf8_length(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - p) < n) return 0;
  if (p[1] < lo || p[1] > hi) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  return n;
}

// The nearest double to a well-formed JSON number; false when it overflows.
// Underflow gives zero (or the nearest subnormal).
bool decimal_to_double(const char* first, const char* last, double& out) {
#if defined(__cpp_lib_to_chars)
  const auto [ptr, ec] = std::from_chars(first, last, out);
  if (ec != std::errc::result_out_of_range) return true;
  // Tell overflow from underflow by where the first significant digit stands
  // against the exponent.
  long magnitude = 0;
  bool seen_point = false, seen_digit = false;
  const char* q = first;
  for (; q != last && *q != 'e' && *q != 'E'; ++q) {
    if (*q == '-') continue;
    if (*q == '.') {
      seen_point = true;
    } else if (!seen_digit && *q == '0') {
      if (seen_point) --magnitude;
    } else {
      seen_digit = true;
      if (!seen_point) ++magnitude;
    }
  }
  long exponent = 0;
  if (q != last) {
    const bool negative_exponent = q + 1 != last && q[1] == '-';
    for (const char* e = q + 1; e != last; ++e)
      if (*e >= '0' && *e <= '9') exponent = std::min(exponent * 10 + (*e - '0'), 100000L);
    if (negative_exponent) exponent = -exponent;
  }
  if (magnitude + exponent > 0) return false;
  out = *first == '-' ? -0.0 : 0.0;
  return true;
#else
  // Standard libraries without floating-point from_chars: strtod in the C locale.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::string copy(first, last);
  errno = 0;
  out = strtod_l(copy.c_str(), nullptr, c_locale);
  return !(errno == ERANGE && std::isinf(out));
#endif
}

}  // namespace

bool TextSource::set_error(std::string_view message, std::size_t index) {
  if (failed_) return false;
  failed_ = true;
  const std::string_view seen(begin_, index);
  const std::size_t newline = seen.rfind('\n');
  const std::size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
  error_.line = 1 + static_cast<std::size_t>(std::count(seen.begin(), seen.begin() + line_start, '\n'));
  error_.column = index - line_start;
  error_.message = fmt::format("{} at line {} column {}", message, error_.line, error_.column);
  return false;
}

bool TextSource::fail(std::string_view message) { return set_error(message, p_ - begin_); }

bool TextSource::fail_peek(std::string_view message) {
  return set_error(message, std::min<std::size_t>(end_ - begin_, p_ - begin_ + 1));
}

bool TextSource::fail_buffered(const Error& error) {
  if (failed_) return false;
  failed_ = true;
  pending_ = error.message;
  return false;
}

bool TextSource::close_after_error(Container enclosing) {
  if (!pending_) return false;
  const char close = enclosing == Container::Object ? '}' : ']';
  if (skip_ws()) {
    if (*p_ == close) {
      ++p_;
    } else if (enclosing == Container::Array && *p_ == ',') {
      ++p_;
      skip_ws();
    }
  }
  return stamp_pending();
}

bool TextSource::stamp_pending() {
  failed_ = false;
  set_error(*pending_, p_ - begin_);
  pending_.reset();
  return false;
}

Error TextSource::take_error() {
  if (pending_) stamp_pending();
  return std::move(error_);
}

Peek TextSource::peek() {
  if (!skip_ws()) {
    fail("EOF while parsing a value");
    return Peek::Bad;
  }
  switch (*p_) {
    case 'n': return Peek::Null;
    case 't': return Peek::True;
    case 'f': return Peek::False;
    case '"': return Peek::String;
    case '[': return Peek::Array;
    case '{': return Peek::Object;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
      return Peek::Number;
    default:
      fail_peek("expected value");
      return Peek::Bad;
  }
}

bool TextSource::parse_ident(std::string_view rest) {
  ++p_;  // the first letter, already looked at
  for (char c : rest) {
    if (p_ == end_) return fail("EOF while parsing a value");
    if (*p_++ != c) return fail("expected ident");
  }
  return true;
}

bool TextSource::take_null() { return parse_ident("ull"); }

bool TextSource::take_bool(bool& out) {
  out = *p_ == 't';
  return out ? parse_ident("rue") : parse_ident("alse");
}

bool TextSource::take_number(Number& out) {
  const char* start = p_;
  if (!parse_number_body(out)) return false;
  out.text = std::string_view(start, static_cast<std::size_t>(p_ - start));
  return true;
}

bool TextSource::parse_number_body(Number& out) {
  const char* start = p_;
  const bool negative = *p_ == '-';
  if (negative) ++p_;
  if (p_ == end_) return fail("EOF while parsing a value");
  const char first = *p_++;
  if (first < '0' || first > '9') return fail("invalid number");
  std::uint64_t value = static_cast<std::uint64_t>(first - '0');
  bool overflow = false;
  if (first == '0') {
    if (p_ != end_ && *p_ >= '0' && *p_ <= '9') return fail_peek("invalid number");
  } else {
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
      const auto digit = static_cast<std::uint64_t>(*p_ - '0');
      if (value > (UINT64_MAX - digit) / 10) overflow = true;
      if (!overflow) value = value * 10 + digit;
      ++p_;
    }
  }
  bool is_float = overflow;
  if (p_ != end_ && *p_ == '.') {
    is_float = true;
    ++p_;
    const char* digits = p_;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    if (p_ == digits) return p_ == end_ ? fail_peek("EOF while parsing a value") : fail_peek("invalid number");
  }
  if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
    is_float = true;
    const char* mark = p_++;
    const bool negative_exponent = p_ != end_ && *p_ == '-';
    if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_) return fail("EOF while parsing a value");
    if (*p_ < '0' || *p_ > '9') {
      ++p_;
      return fail("invalid number");
    }
    std::int64_t exponent = 0;
    while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
      exponent = exponent * 10 + (*p_++ - '0');
      if (exponent <= INT32_MAX) continue;
      // An exponent beyond 32 bits: a non-zero number grows out of range at
      // this digit; otherwise the number is zero, whatever digits follow.
      const bool zero = std::none_of(start, mark, [](char c) { return c >= '1' && c <= '9'; });
      if (!negative_exponent && !zero) return fail("number out of range");
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      out.kind = Kind::Float;
      out.d = negative ? -0.0 : 0.0;
      return true;
    }
  }
  if (!is_float) {
    if (!negative) {
      out.kind = Kind::Unsigned;
      out.u = value;
      return true;
    }
    if (value != 0 && value <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
      out.kind = Kind::Signed;
      out.i = static_cast<std::int64_t>(0 - value);
      return true;
    }
    // "-0" and integers below the signed range are floats.
  }
  double d = 0;
  if (!decimal_to_double(start, p_, d)) return fail("number out of range");
  out.kind = Kind::Float;
  out.d = d;
  return true;
}

bool TextSource::parse_escape() {
  if (p_ == end_) return fail("EOF while parsing a string");
  const char c = *p_++;
  switch (c) {
    case '"': scratch_.push_back('"'); return true;
    case '\\': scratch_.push_back('\\'); return true;
    case '/': scratch_.push_back('/'); return true;
    case 'b': scratch_.push_back('\b'); return true;
    case 'f': scratch_.push_back('\f'); return true;
    case 'n': scratch_.push_back('\n'); return true;
    case 'r': scratch_.push_back('\r'); return true;
    case 't': scratch_.push_back('\t'); return true;
    case 'u': break;
    default: return fail("invalid escape");
  }
  auto hex4 = [&](std::uint32_t& out) {
    if (end_ - p_ < 4) {
      p_ = end_;
      return fail("EOF while parsing a string");
    }
    // Reading stops just after a digit that is not hex.
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hex_digit(*p_++);
      if (h < 0) return fail("invalid escape");
      out = out * 16 + static_cast<std::uint32_t>(h);
    }
    return true;
  };
  std::uint32_t n = 0;
  if (!hex4(n)) return false;
  if (n >= 0xDC00 && n <= 0xDFFF) return fail("lone leading surrogate in hex escape");
  if (n < 0xD800 || n > 0xDBFF) {
    base::append_utf8(scratch_, n);
    return true;
  }
  for (char expected : {'\\', 'u'}) {
    if (p_ == end_) return fail("EOF while parsing a string");
    if (*p_++ != expected) return fail("unexpected end of hex escape");
  }
  std::uint32_t n2 = 0;
  if (!hex4(n2)) return false;
  if (n2 < 0xDC00 || n2 > 0xDFFF) return fail("lone leading surrogate in hex escape");
  base::append_utf8(scratch_, (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
  return true;
}

bool TextSource::parse_string_body(std::string_view& out) {
  ++p_;  // the opening quote
  const char* run = p_;
  bool copied = false;
  bool bad_utf8 = false;
  for (;;) {
    while (p_ != end_ && is_plain(static_cast<unsigned char>(*p_))) ++p_;
    if (p_ == end_) return fail("EOF while parsing a string");
    const unsigned char c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      if (copied) {
        scratch_.append(run, p_);
        out = scratch_;
      } else {
        out = std::string_view(run, p_ - run);
      }
      ++p_;
      if (bad_utf8) return fail("invalid unicode code point");
      return true;
    }
    if (c >= 0x80) {
      const std::size_t n = utf8_length(reinterpret_cast<const unsigned char*>(p_), reinterpret_cast<const unsigned char*>(end_));
      if (n == 0) {
        bad_utf8 = true;
        ++p_;
      } else {
        p_ += n;
      }
      continue;
    }
    if (c == '\\') {
      if (!copied) {
        scratch_.clear();
        copied = true;
      }
      scratch_.append(run, p_);
      ++p_;
      if (!parse_escape()) return false;
      run = p_;
      continue;
    }
    ++p_;  // a control character
    return fail("control character (\\u0000-\\u001F) found while parsing a string");
  }
}

bool TextSource::take_string(std::string_view& out) { return parse_string_body(out); }

bool TextSource::enter() {
  if (++depth_ >= kNestingLimit) return fail_peek("recursion limit exceeded");
  ++p_;
  first_ = true;
  return true;
}

bool TextSource::begin_array() { return enter(); }
bool TextSource::begin_object() { return enter(); }

int TextSource::next_item() {
  if (!skip_ws()) return fail_peek("EOF while parsing a list"), -1;
  if (*p_ == ']') return 0;
  if (first_) {
    first_ = false;
    return 1;
  }
  if (*p_ != ',') return fail_peek("expected `,` or `]`"), -1;
  ++p_;
  if (!skip_ws()) return fail_peek("EOF while parsing a value"), -1;
  if (*p_ == ']') return fail_peek("trailing comma"), -1;
  return 1;
}

void TextSource::end_array() {
  ++p_;
  --depth_;
  first_ = false;
}

int TextSource::next_key(std::string_view& key) {
  if (!skip_ws()) return fail_peek("EOF while parsing an object"), -1;
  if (*p_ == '}') return 0;
  if (first_) {
    first_ = false;
  } else {
    if (*p_ != ',') return fail_peek("expected `,` or `}`"), -1;
    ++p_;
    if (!skip_ws()) return fail_peek("EOF while parsing a value"), -1;
    if (*p_ == '}') return fail_peek("trailing comma"), -1;
  }
  if (*p_ != '"') return fail_peek("key must be a string"), -1;
  return parse_string_body(key) ? 1 : -1;
}

bool TextSource::colon() {
  if (!skip_ws()) return fail_peek("EOF while parsing an object");
  if (*p_ != ':') return fail_peek("expected `:`");
  ++p_;
  return true;
}

void TextSource::end_object() { end_array(); }

bool TextSource::begin_keyword(std::string_view& name, bool& has_content) {
  if (!skip_ws()) return fail_peek("EOF while parsing a value");
  if (*p_ == '"') {
    has_content = false;
    return parse_string_body(name);
  }
  if (*p_ != '{') return fail_peek("expected value");
  if (!enter()) return false;
  has_content = true;
  if (!skip_ws()) return fail_peek("EOF while parsing a value");
  if (*p_ == '"') return parse_string_body(name);
  if (*p_ == '}') return fail_peek("expected value");
  return fail_invalid_type("variant identifier");
}

bool TextSource::end_keyword() {
  if (!skip_ws()) return fail("EOF while parsing an object");
  if (*p_ != '}') return fail("expected value");
  end_object();
  return true;
}

bool TextSource::read_unit() {
  const Peek k = peek();
  if (k == Peek::Bad) return false;
  if (k == Peek::Null) return take_null();
  return fail_invalid_type("unit");
}

bool TextSource::fail_invalid_type(std::string_view what) {
  std::string found;
  switch (peek()) {
    case Peek::Bad: return false;
    case Peek::Null:
      if (!take_null()) return false;
      found = "null";
      break;
    case Peek::True:
    case Peek::False: {
      bool b = false;
      if (!take_bool(b)) return false;
      found = b ? "boolean `true`" : "boolean `false`";
      break;
    }
    case Peek::Number: {
      Number n;
      if (!take_number(n)) return false;
      found = describe(n);
      break;
    }
    case Peek::String: {
      std::string_view s;
      if (!take_string(s)) return false;
      found = describe_string(s);
      break;
    }
    case Peek::Array: found = "sequence"; break;
    case Peek::Object: found = "map"; break;
  }
  return fail(invalid_type(found, what));
}

bool TextSource::fail_too_long(std::size_t) { return fail_peek("trailing characters"); }

bool TextSource::skip() {
  Value ignored;
  return parse_value(ignored, ParseOptions{KeyOrder::Document, DuplicateKeys::Keep});
}

bool TextSource::capture(Value& out, ParseOptions options) { return parse_value(out, options); }

bool TextSource::finish() {
  if (skip_ws()) return fail_peek("trailing characters");
  return true;
}

bool TextSource::parse_value(Value& out, const ParseOptions& options) {
  switch (peek()) {
    case Peek::Bad: return false;
    case Peek::Null:
      out = Value();
      return take_null();
    case Peek::True:
    case Peek::False: {
      bool b = false;
      if (!take_bool(b)) return false;
      out = Value(b);
      return true;
    }
    case Peek::Number: {
      Number n;
      if (!take_number(n)) return false;
      if (n.kind == Kind::Unsigned) out = Value(n.u);
      else if (n.kind == Kind::Signed) out = Value(n.i);
      else out = Value(n.d);
      return true;
    }
    case Peek::String: {
      std::string_view s;
      if (!take_string(s)) return false;
      out = Value(std::string(s));
      return true;
    }
    case Peek::Array: {
      if (!begin_array()) return false;
      Array items;
      for (;;) {
        const int more = next_item();
        if (more < 0) return false;
        if (more == 0) break;
        items.emplace_back();
        if (!parse_value(items.back(), options)) return false;
      }
      end_array();
      out = Value(std::move(items));
      return true;
    }
    case Peek::Object: return parse_object(out, options);
  }
  return false;
}

bool TextSource::parse_object(Value& out, const ParseOptions& options) {
  if (!begin_object()) return false;
  std::vector<Member> members;
  std::vector<std::size_t> key_ends;  // where each key ended, for a duplicate's position
  const bool refuse_repeats = options.duplicates == DuplicateKeys::Error;
  for (;;) {
    std::string_view key;
    const int more = next_key(key);
    if (more < 0) return false;
    if (more == 0) break;
    members.push_back(Member{std::string(key), Value()});
    if (refuse_repeats) key_ends.push_back(p_ - begin_);
    if (!colon() || !parse_value(members.back().value, options)) return false;
  }
  end_object();
  if (refuse_repeats && members.size() > 1) {
    std::vector<std::size_t> order(members.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return members[a].key < members[b].key; });
    std::size_t first_repeat = members.size();
    for (std::size_t i = 1; i < order.size(); ++i)
      if (members[order[i]].key == members[order[i - 1]].key) first_repeat = std::min(first_repeat, order[i]);
    if (first_repeat != members.size()) return set_error(duplicate_field(members[first_repeat].key), key_ends[first_repeat]);
  }
  Object object(options.order);
  object.adopt(std::move(members), options.duplicates != DuplicateKeys::Keep);
  out = Value(std::move(object));
  return true;
}

std::expected<Value, Error> parse(std::string_view text, ParseOptions options) {
  TextSource source(text, options);
  Value value;
  if (!source.capture(value) || !source.finish()) return std::unexpected(source.take_error());
  return value;
}

}  // namespace json
