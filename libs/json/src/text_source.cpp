#include "json/text_source.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <numeric>
#include <vector>

#include "base/float_text.hpp"
#include "base/hex.hpp"
#include "base/utf8.hpp"
#include "made_range.hpp"
#include "repeats.hpp"
#include "json/digits.hpp"
#include "json/scan.hpp"

namespace json {
namespace {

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
  const auto [ptr, ec] = base::float_from_chars(first, last, out);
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
}

// The digits of [first, last) (a decimal point skipped) as one integer;
// false when they do not fit in 64 bits, `digits` then holding those that did.
bool gather_checked(const char* first, const char* last, std::uint64_t& digits) {
  digits = 0;
  for (; first != last; ++first) {
    if (*first == '.') continue;
    const auto digit = static_cast<std::uint64_t>(*first - '0');
    if (digits > (UINT64_MAX - digit) / 10) return false;
    digits = digits * 10 + digit;
  }
  return true;
}

// A stable sort that allocates nothing for the few members most objects have.
// A container body built where it will stay, in tree storage, so that no
// copy of it is made; freed again unless a value takes it.
template <typename Body>
class PlacedBody {
 public:
  // The body `make()` gives, made right in its place.
  template <typename Make>
  explicit PlacedBody(Make make) : body_(static_cast<Body*>(detail::tree_allocate(sizeof(Body)))) {
    try {
      new (body_) Body(make());
    } catch (...) {
      detail::tree_deallocate(body_);
      throw;
    }
  }
  PlacedBody(const PlacedBody&) = delete;
  PlacedBody& operator=(const PlacedBody&) = delete;
  ~PlacedBody() {
    if (body_ == nullptr) return;
    body_->~Body();
    detail::tree_deallocate(body_);
  }
  Body* operator->() const noexcept { return body_; }
  Body* release() noexcept { return std::exchange(body_, nullptr); }

 private:
  Body* body_;
};

// Sixty-four bits, one per hash of a key's length and outer bytes: keys
// that each set a bit of their own cannot repeat, and an object's keys
// almost always do, which spares comparing them pair by pair.
class KeySketch {
 public:
  void add(std::string_view key) {
    // The three features packed and multiplied, the bit taken from the top of
    // the product, where every feature has mixed in: the low bits of a sum of
    // them repeat for keys as alike as "transform" and "size".
    // The outer bytes are read without a test for an empty key: one read in
    // place has its quotes there, and a decoded one is never empty.
    const std::uint64_t features = key.size() << 16 | std::uint64_t{static_cast<unsigned char>(key.data()[0])} << 8 |
                                   static_cast<unsigned char>(key.data()[static_cast<std::ptrdiff_t>(key.size()) - 1]);
    const std::uint64_t bit = std::uint64_t{1} << ((features * 0x9E3779B97F4A7C15u) >> 58);
    alike_ |= (seen_ & bit) != 0;
    seen_ |= bit;
  }
  bool maybe_repeats() const { return alike_; }

 private:
  std::uint64_t seen_ = 0;
  bool alike_ = false;
};

template <typename Less>
void stable_sort_small(std::vector<std::size_t>& items, Less less) {
  constexpr std::size_t kInsertionUpTo = 32;
  if (items.size() > kInsertionUpTo) {
    std::stable_sort(items.begin(), items.end(), less);
    return;
  }
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::size_t item = items[i];
    std::size_t j = i;
    for (; j > 0 && less(item, items[j - 1]); --j) items[j] = items[j - 1];
    items[j] = item;
  }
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

void TextSource::rewind(const Mark& mark) {
  p_ = mark.at;
  depth_ = mark.depth;
  first_ = mark.first;
  failed_ = false;
  pending_.reset();
  error_ = Error{};
}

Error TextSource::take_error() {
  if (pending_) stamp_pending();
  return std::move(error_);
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

bool TextSource::parse_any_number(Number& out) {
  // The digits are gathered into one integer while they are checked: it is
  // the value of an integer and the significand of a float.
  const char* const start = p_;
  const char* p = p_;
  const auto at_digit = [&] { return p != end_ && static_cast<unsigned char>(*p - '0') < 10; };
  const auto stop = [&](bool (TextSource::*how)(std::string_view), std::string_view message) {
    p_ = p;
    return (this->*how)(message);
  };
  const bool negative = *p == '-';
  if (negative) ++p;
  if (p == end_) return stop(&TextSource::fail, "EOF while parsing a value");
  const char* const first_digit = p;
  const char first = *p++;
  if (first < '0' || first > '9') return stop(&TextSource::fail, "invalid number");
  // 19 digits always fit in 64 bits: they are gathered without a check, and
  // longer numbers gathered again with it.
  std::uint64_t digits = static_cast<std::uint64_t>(first - '0');
  const auto gather = [&] {
    while (at_digit()) digits = digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
  };
  // Fractions are where long runs of digits are: taken eight at a time.
  const auto gather_fraction = [&] {
    while (end_ - p >= 8) {
      const int n = digits::gather_eight(p, digits);
      p += n;
      if (n < 8) return;
    }
    gather();
  };
  constexpr std::ptrdiff_t kUncheckedDigits = 19;
  if (first == '0') {
    if (at_digit()) return stop(&TextSource::fail_peek, "invalid number");
  } else {
    gather();
  }
  const std::ptrdiff_t integer_digits = p - first_digit;
  bool overflow = integer_digits > kUncheckedDigits && !gather_checked(first_digit, p, digits);
  bool is_float = overflow;
  std::int64_t fraction_digits = 0;
  if (p != end_ && *p == '.') {
    is_float = true;
    const char* fraction = ++p;
    gather_fraction();
    if (p == fraction) return stop(&TextSource::fail_peek, p == end_ ? "EOF while parsing a value" : "invalid number");
    fraction_digits = p - fraction;
    if (integer_digits + fraction_digits > kUncheckedDigits) overflow = !gather_checked(first_digit, p, digits);
  }
  std::int64_t exponent = 0;
  if (p != end_ && (*p == 'e' || *p == 'E')) {
    is_float = true;
    ++p;
    const bool negative_exponent = p != end_ && *p == '-';
    if (p != end_ && (*p == '+' || *p == '-')) ++p;
    if (p == end_) return stop(&TextSource::fail, "EOF while parsing a value");
    if (*p < '0' || *p > '9') {
      ++p;
      return stop(&TextSource::fail, "invalid number");
    }
    while (at_digit()) {
      exponent = exponent * 10 + (*p++ - '0');
      if (exponent <= INT32_MAX) continue;
      // An exponent beyond 32 bits: a non-zero number grows out of range at
      // this digit; otherwise the number is zero, whatever digits follow.
      const bool zero = digits == 0 && !overflow;
      if (!negative_exponent && !zero) return stop(&TextSource::fail, "number out of range");
      while (at_digit()) ++p;
      p_ = p;
      out.kind = Kind::Float;
      out.d = negative ? -0.0 : 0.0;
      return true;
    }
    if (negative_exponent) exponent = -exponent;
  }
  p_ = p;
  if (!is_float) {
    if (!negative) {
      out.kind = Kind::Unsigned;
      out.u = digits;
      return true;
    }
    if (digits != 0 && digits <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
      out.kind = Kind::Signed;
      out.i = static_cast<std::int64_t>(0 - digits);
      return true;
    }
    // "-0" and integers below the signed range are floats.
  }
  out.kind = Kind::Float;
  if (digits::exact_decimal(digits, overflow, exponent - fraction_digits, out.d)) {
    if (negative) out.d = -out.d;
    return true;
  }
  if (!decimal_to_double(start, p, out.d)) return fail("number out of range");
  return true;
}

bool TextSource::trailing_surrogate_follows() const {
  if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') return false;
  std::uint32_t n = 0;
  for (int i = 2; i < 6; ++i) {
    const auto h = base::hex_digit(p_[i]);
    if (!h) return false;
    n = n * 16 + *h;
  }
  return n >= 0xDC00 && n <= 0xDFFF;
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
      const auto h = base::hex_digit(*p_++);
      if (!h) return fail("invalid escape");
      out = out * 16 + *h;
    }
    return true;
  };
  std::uint32_t n = 0;
  if (!hex4(n)) return false;
  const bool replace = keep_.lone_surrogates == LoneSurrogates::Replace;
  if (n >= 0xDC00 && n <= 0xDFFF) {
    if (!replace) return fail("lone leading surrogate in hex escape");
    base::append_utf8(scratch_, 0xFFFD);
    return true;
  }
  if (n < 0xD800 || n > 0xDBFF) {
    base::append_utf8(scratch_, n);
    return true;
  }
  if (replace && !trailing_surrogate_follows()) {
    // What follows is read on its own, as if the lone half were U+FFFD.
    base::append_utf8(scratch_, 0xFFFD);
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

std::string_view TextSource::parse_string_rest(const char* run, const char* stop) {
  const std::string_view failed;
  bool copied = false;
  bool bad_utf8 = false;
  for (p_ = stop;; p_ = scan::plain_run(p_, end_)) {
    if (p_ == end_) return fail("EOF while parsing a string"), failed;
    const unsigned char c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      std::string_view out(run, p_ - run);
      if (copied) {
        scratch_.append(run, p_);
        out = scratch_;
      }
      ++p_;
      if (bad_utf8) return fail("invalid unicode code point"), failed;
      return out;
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
      if (!parse_escape()) return failed;
      run = p_;
      continue;
    }
    ++p_;  // a control character
    return fail("control character (\\u0000-\\u001F) found while parsing a string"), failed;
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

void TextSource::end_array() {
  ++p_;
  --depth_;
  first_ = false;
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
  if (!push_value_checked(ParseOptions{KeyOrder::Document, DuplicateKeys::Keep})) return false;
  values_.truncate(values_.size() - 1);
  return true;
}

// Inline in the containers' loops, with one dispatch on the value's first
// byte: peek() would skip white space and look again.
[[gnu::always_inline]] inline bool TextSource::push_value(const ParseOptions& options) {
  if (!skip_ws()) return fail("EOF while parsing a value");
  return push_value_here(options);
}

[[gnu::always_inline]] inline bool TextSource::push_value_here(const ParseOptions& options) {
  switch (*p_) {
    case '"': {
      std::string_view s;
      if (!parse_string_body(s)) return false;
      // Read in place, a string has its opening quote and at least one byte
      // before it (unless it opens the text); the room after it is checked.
      if (s.size() <= detail::kSmallText && s.data() != scratch_.data() &&
          end_ - s.data() > static_cast<std::ptrdiff_t>(detail::kSmallText) && s.data() - begin_ >= 2) {
        values_.push_small_text_inside(s);
      } else {
        values_.push(s);
      }
      return true;
    }
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
      // The full reader out of line, so that the common number never leaves registers.
      Number n;
      if (!parse_short_number(n)) [[unlikely]]
        return push_any_number();
      push_number(n);
      return true;
    }
    case '{': return push_object(options);
    case '[': return push_array(options);
    case 'n':
      if (!take_null()) return false;
      values_.push();
      return true;
    case 't':
    case 'f': {
      bool b = false;
      if (!take_bool(b)) return false;
      values_.push(b);
      return true;
    }
    default: return fail_peek("expected value");
  }
}

[[gnu::always_inline]] inline void TextSource::push_number(const Number& n) {
  // A float read from text is finite: its value holds it as it is.
  values_.push_number(n.kind, n.kind == Kind::Unsigned ? n.u
                              : n.kind == Kind::Signed ? static_cast<std::uint64_t>(n.i)
                                                       : std::bit_cast<std::uint64_t>(n.d));
}

bool TextSource::push_any_number() {
  Number n;
  if (!parse_any_number(n)) return false;
  push_number(n);
  return true;
}

bool TextSource::capture(Value& out, ParseOptions options) {
  // Buffered content is copied as it is when the copy keeps repeats, and
  // otherwise becomes a value tree: each key once, ascending, last value kept.
  if (buffer_rules_) options = options.duplicates == DuplicateKeys::Keep ? kBufferedTree : kSortedTree;
  const TreeArena::Use use(arena_);
  if (!push_value_checked(options)) return false;
  out = std::move(values_.back());
  values_.drop_moved(values_.size() - 1);
  return true;
}

bool TextSource::push_value_checked(const ParseOptions& options) {
  const std::size_t values = values_.size(), keys = keys_.size(), escaped = escaped_keys_.size();
  if (push_value(options)) return true;
  // Drop what the failed value left half-built.
  values_.truncate(values);
  keys_.resize(keys);
  escaped_keys_.resize(escaped);
  key_ends_.resize(std::min(keys, key_ends_.size()));  // kept only where repeats are errors
  return false;
}

bool TextSource::finish() {
  if (skip_ws()) return fail_peek("trailing characters");
  return true;
}

// Items and members gather on the stacks while their container is open, then
// move into a container of exactly their number.
bool TextSource::push_array(const ParseOptions& options) {
  const std::size_t opened = detail::pieces_in_use();
  if (!begin_array()) return false;
  const std::size_t base = values_.size();
  // The loop of next_item() with its first item peeled off, so that nothing
  // tells the first from the others and white space is skipped once between
  // items; its messages and positions are next_item()'s.
  if (!skip_ws()) return fail_peek("EOF while parsing a list");
  if (*p_ != ']') {
    for (;;) {
      if (!push_value_here(options)) return false;
      if (!skip_ws()) return fail_peek("EOF while parsing a list");
      // A comma first, as in push_object; in compact text the next item
      // starts right after it.
      if (*p_ == ',') {
        ++p_;
        if (p_ != end_ && static_cast<unsigned char>(*p_) > ' ' && *p_ != ']') [[likely]] continue;
        if (!skip_ws()) return fail_peek("EOF while parsing a value");
        if (*p_ == ']') return fail_peek("trailing comma");
        continue;
      }
      if (*p_ == ']') break;
      return fail_peek("expected `,` or `]`");
    }
  }
  end_array();
  // The items are copied into their array as they are and the stack forgets
  // them: nothing is written back for each, and nothing can throw once the
  // array has its room, so no item is ever owned twice.
  const Value* const first = values_.begin() + base;
  auto relocate = [first](std::size_t i) { return Value::relocated(first[i]); };
  PlacedBody<Array> items(
      [&] { return Array(MadeIterator(std::size_t{0}, relocate), MadeIterator(values_.size() - base, relocate)); });
  values_.drop_moved(base);
  values_.push_parsed(Kind::Array, items.release(), opened);
  return true;
}

inline void TextSource::push_key(std::string_view key) {
  // An unescaped key is read in place; a decoded one lives in `scratch_`
  // only until the next string.
  if (key.data() != scratch_.data()) {
    keys_.push_back({key.data(), 0, key.size()});
    return;
  }
  keys_.push_back({nullptr, escaped_keys_.size(), key.size()});
  escaped_keys_.append(key);
}

bool TextSource::push_object(const ParseOptions& options) {
  const std::size_t opened = detail::pieces_in_use();
  if (!begin_object()) return false;
  const std::size_t value_base = values_.size(), key_base = keys_.size(), escaped_base = escaped_keys_.size();
  const bool refuse_repeats = options.duplicates == DuplicateKeys::Error;
  KeySketch sketch;
  // The loop of next_key(), peeled as push_array's is.
  if (!skip_ws()) return fail_peek("EOF while parsing an object");
  if (*p_ != '}') {
    for (;;) {
      if (*p_ != '"') return fail_peek("key must be a string");
      std::string_view key;
      if (!parse_string_body(key)) return false;
      sketch.add(key);
      push_key(key);
      if (refuse_repeats) key_ends_.push_back(static_cast<std::size_t>(p_ - begin_));  // for a repeat's position
      if (!colon() || !push_value(options)) return false;
      if (!skip_ws()) return fail_peek("EOF while parsing an object");
      // A comma first, as most members are followed by one; in compact text
      // the next key's quote comes right after it.
      if (*p_ == ',') {
        ++p_;
        if (p_ != end_ && *p_ == '"') [[likely]] continue;
        if (!skip_ws()) return fail_peek("EOF while parsing a value");
        if (*p_ == '}') return fail_peek("trailing comma");
        continue;
      }
      if (*p_ == '}') break;
      return fail_peek("expected `,` or `}`");
    }
  }
  end_object();
  const std::size_t n = keys_.size() - key_base;
  const bool ascending = options.order == KeyOrder::Ascending;
  // Repeats are looked for among the keys as the text holds them, before any
  // member is built, and only when two keys look alike; sorting settles an
  // ascending object's on its own.
  bool repeats = false;
  if (sketch.maybe_repeats() && (refuse_repeats || (options.duplicates == DuplicateKeys::LastWins && !ascending))) {
    const std::size_t repeat = first_repeat(n, [&](std::size_t i) { return key(key_base + i); });
    repeats = repeat != n;
    if (repeats && refuse_repeats) {
      return set_error(duplicate_field(key(key_base + repeat)), key_ends_[key_base + repeat]);
    }
  }
  // Members are built once, in their final order: an ascending object's are
  // sorted by index first, and a repeated key's last value taken in place.
  // Built so, an ascending object is settled already, and one in document
  // order only has repeats to settle.
  // The members are made straight into the body's room as the body is made.
  const auto with_members = [&](std::size_t count, auto make) {
    return PlacedBody<Object>(
        [&] { return Object(options.order, MadeIterator(std::size_t{0}, make), MadeIterator(count, make)); });
  };
  std::size_t moved = n;  // all but the values of keys that repeat later
  if (ascending) {
    order_.resize(n);
    std::iota(order_.begin(), order_.end(), key_base);
    stable_sort_small(order_, [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    // Of a run of one key, the last in the text stays.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (kept > 0 && key(order_[kept - 1]) == key(order_[i])) --kept;
      order_[kept++] = order_[i];
    }
    moved = kept;
  }
  PlacedBody<Object> object = ascending ? with_members(moved, [&](std::size_t i) {
    const std::size_t k = order_[i];
    return Member(std::in_place, key(k), std::move(values_[value_base + (k - key_base)]));
  })
                                        : with_members(n, [&](std::size_t i) {
                                            return Member(std::in_place, key(key_base + i), std::move(values_[value_base + i]));
                                          });
  keys_.resize(key_base);
  escaped_keys_.resize(escaped_base);
  if (refuse_repeats) key_ends_.resize(key_base);
  if (moved == n) {
    values_.drop_moved(value_base);
  } else {
    values_.truncate(value_base);
  }
  if (repeats) object->settle(true);
  values_.push_parsed(Kind::Object, object.release(), opened);
  return true;
}

std::expected<Value, Error> parse(std::string_view text, ParseOptions options) {
  TextSource source(text, options);
  Value value;
  if (!source.capture(value) || !source.finish()) return std::unexpected(source.take_error());
  return value;
}

}  // namespace json
