#pragma once
// Reads JSON text one value at a time for the record engine and the parser.
//
// Errors carry the position where reading stopped: `fail` names the last byte
// consumed, `fail_peek` the byte looked at next. Every call that can fail
// returns false (or -1) once the error is set; the error is then final.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/digits.hpp"
#include "json/error.hpp"
#include "json/parse.hpp"
#include "json/scan.hpp"
#include "json/source.hpp"
#include "json/tree_allocator.hpp"
#include "json/value_stack.hpp"

namespace json {

class TextSource {
 public:
  // `keep` says how values captured whole (value trees held in records,
  // buffered element content aside) order and settle their keys.
  explicit TextSource(std::string_view text, ParseOptions keep = {})
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), keep_(keep), arena_(text.size() / 8) {}
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;

  // The kind of the next value, after white space. Bad sets the error.
  // (Inline with the other calls made for every value.)
  [[gnu::always_inline]] Peek peek() {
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

  // Each takes the value whose kind peek() just gave.
  bool take_null();
  bool take_bool(bool& out);
  [[gnu::always_inline]] bool take_number(Number& out) {
    const char* start = p_;
    if (!parse_short_number(out) && !parse_any_number(out)) return false;
    out.text = buffer_rules_ ? std::string_view() : std::string_view(start, static_cast<std::size_t>(p_ - start));
    return true;
  }
  bool take_string(std::string_view& out);  // valid until the next take

  // Arrays: begin, then next_item() until it gives 0 (at the closing bracket,
  // not yet consumed) or -1 (error), then end.
  bool begin_array();
  [[gnu::always_inline]] int next_item() {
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
  void end_array();

  // Objects: begin, then next_key() (1, 0 at the closing brace, -1), colon()
  // before the member's value, then end.
  bool begin_object();
  [[gnu::always_inline]] int next_key(std::string_view& key) {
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
  [[gnu::always_inline]] bool colon() {
    if (p_ != end_ && *p_ == ':') [[likely]] {  // compact text
      ++p_;
      return true;
    }
    if (!skip_ws()) return fail_peek("EOF while parsing an object");
    if (*p_ != ':') return fail_peek("expected `:`");
    ++p_;
    return true;
  }
  void end_object();

  // A keyword: a string (no content) or a one-member object whose member is
  // the content; call keyword_content() before reading the content and
  // end_keyword() after it.
  bool begin_keyword(std::string_view& name, bool& has_content);
  bool keyword_content() { return colon(); }
  bool end_keyword();
  // The content of a keyword that carries no data: null only.
  bool read_unit();

  bool skip();
  bool capture(Value& out) { return capture(out, buffer_rules_ ? ParseOptions{} : keep_); }
  bool capture(Value& out, ParseOptions options);
  // Only white space may follow the document's value.
  bool finish();

  bool fail(std::string_view message);
  bool fail_peek(std::string_view message);
  // "invalid type: {found}, expected {what}", describing the next value; a
  // scalar is consumed first so the position follows it.
  bool fail_invalid_type(std::string_view what);
  // An array form with items beyond its last key, positioned at the first extra item.
  bool fail_too_long(std::size_t keys);
  // An error of content that was buffered from this text. Its position waits
  // for the enclosing object or array to try to close (`close_after_error`);
  // with none, it is where reading stands when the error is taken.
  bool fail_buffered(const Error& error);
  // After a failed member or item: a buffered error still without position
  // takes it once white space is skipped and a closing brace taken when next
  // (in an array: a closing bracket, or a comma and the white space after it).
  // Always false, as the failure goes on outward.
  bool close_after_error(Container enclosing);

  Error take_error();
  std::size_t depth() const { return depth_; }

  // Reading buffered element content straight from the text: while on, the
  // source gives what a value tree of buffered content would (values kept
  // whole as its copies are, numbers without their spelling). Gives the
  // previous setting.
  bool use_buffer_rules(bool on) { return std::exchange(buffer_rules_, on); }

  // Where reading stands, to read the same text again another way.
  struct Mark {
    const char* at;
    std::size_t depth;
    bool first;
  };
  Mark mark() const { return {p_, depth_, first_}; }
  // Back to `mark`, forgetting any error set since.
  void rewind(const Mark& mark);

 private:
  // Skips white space; false at the end of the text.
  [[gnu::always_inline]] bool skip_ws() {
    p_ = scan::space_run(p_, end_);
    return p_ != end_;
  }
  bool set_error(std::string_view message, std::size_t index);
  // Gives the waiting buffered error the position reached now.
  bool stamp_pending();
  bool parse_ident(std::string_view rest);
  // A string with neither escapes nor multi-byte sequences, as keys and most
  // values are, is read inline; any other goes on out of line from where the
  // plain run stopped.
  [[gnu::always_inline]] bool parse_string_body(std::string_view& out) {
    const char* const run = p_ + 1;  // after the opening quote
    const char* const stop = scan::plain_run(run, end_);
    if (stop != end_ && *stop == '"') [[likely]] {
      out = std::string_view(run, static_cast<std::size_t>(stop - run));
      p_ = stop + 1;
      return true;
    }
    // Given back, not written through `out`: the caller's string then never
    // has to live in memory on the common path.
    const std::string_view rest = parse_string_rest(run, stop);
    if (rest.data() == nullptr) return false;
    out = rest;
    return true;
  }
  // The string whose content starts at `run`, read plainly up to `stop`; no
  // text at all (a null data pointer) once the error is set.
  std::string_view parse_string_rest(const char* run, const char* stop);
  bool parse_escape();
  // Whether the next six bytes are the escape of a trailing surrogate.
  bool trailing_surrogate_follows() const;
  // The common numbers (at most 19 digits, an exponent of at most three)
  // when enough text follows; false, with nothing read, for the others.
  [[gnu::always_inline]] bool parse_short_number(Number& out) {
    // At least this much text ahead: sign, 19 digits, point, one word of
    // fraction, an exponent of three digits with its letter and sign, and the
    // byte after them are all read without looking for its end.
    constexpr std::ptrdiff_t kAhead = 32;
    constexpr std::ptrdiff_t kDigits = 19;
    const char* p = p_;
    if (end_ - p < kAhead) return false;
    const bool negative = *p == '-';
    p += negative;
    const char* const first_digit = p;
    std::uint64_t digits = 0;
    for (unsigned d; (d = static_cast<unsigned char>(*p - '0')) < 10; ++p) {
      if (p - first_digit == kDigits) return false;
      digits = digits * 10 + d;
    }
    const std::ptrdiff_t integer_digits = p - first_digit;
    // No digit, or a leading zero followed by more: the full reader gives the error.
    if (integer_digits == 0 || (*first_digit == '0' && integer_digits > 1)) return false;
    const auto at_exponent = [&] { return *p == 'e' || *p == 'E'; };
    std::ptrdiff_t exponent = 0;
    if (*p == '.') {
      const char* const fraction = ++p;
      const int eight = digits::gather_eight(p, digits);
      p += eight;
      if (eight == 8) {
        for (unsigned d; (d = static_cast<unsigned char>(*p - '0')) < 10; ++p) {
          if (p - fraction + integer_digits >= kDigits) return false;
          digits = digits * 10 + d;
        }
      }
      const std::ptrdiff_t fraction_digits = p - fraction;
      if (fraction_digits == 0 || integer_digits + fraction_digits > kDigits) return false;
      exponent = -fraction_digits;
    } else if (!at_exponent()) {
      if (!negative) {
        out.kind = Kind::Unsigned;
        out.u = digits;
      } else {
        // "-0" and integers below the signed range are floats: left to the full reader.
        if (digits == 0 || digits > static_cast<std::uint64_t>(INT64_MAX) + 1) return false;
        out.kind = Kind::Signed;
        out.i = static_cast<std::int64_t>(0 - digits);
      }
      p_ = p;
      return true;
    }
    // An exponent of one to three digits, as in "1e-2"; a longer one, or one
    // without digits, is the full reader's.
    if (at_exponent()) {
      ++p;
      const bool negative_exponent = *p == '-';
      p += *p == '-' || *p == '+';
      std::ptrdiff_t written = 0;
      const char* const first_exponent_digit = p;
      for (unsigned d; (d = static_cast<unsigned char>(*p - '0')) < 10; ++p) {
        if (p - first_exponent_digit == 3) return false;
        written = written * 10 + d;
      }
      if (p == first_exponent_digit) return false;
      exponent += negative_exponent ? -written : written;
    }
    double d = 0;
    if (!digits::exact_decimal(digits, false, exponent, d)) return false;
    out.kind = Kind::Float;
    out.d = negative ? -d : d;
    p_ = p;
    return true;
  }
  // Any number, its errors included.
  bool parse_any_number(Number& out);
  inline void push_number(const Number& n);  // defined where it is called, as push_value
  // The number here read by the full reader onto the stack of values.
  bool push_any_number();
  // Parse the next value onto the stack of values; a failed value may leave
  // part of itself there, which `push_value_checked` removes.
  bool push_value_checked(const ParseOptions& options);
  // Defined in the one file that calls it, inline in the containers' loops.
  inline bool push_value(const ParseOptions& options);
  // The same where white space is already skipped and text follows.
  inline bool push_value_here(const ParseOptions& options);
  bool push_array(const ParseOptions& options);
  bool push_object(const ParseOptions& options);
  bool enter();

  // A member key while its object is open: in the text itself, or when it
  // had escapes, decoded in `escaped_keys_` from `offset`.
  struct KeyPlace {
    const char* text;
    std::size_t offset;
    std::size_t size;
  };
  inline void push_key(std::string_view key);  // defined where it is called, as push_value
  std::string_view key(std::size_t i) const {
    const KeyPlace& k = keys_[i];
    return {k.text != nullptr ? k.text : escaped_keys_.data() + k.offset, k.size};
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  ParseOptions keep_;
  std::size_t depth_ = 0;
  bool first_ = true;  // the next item or key is the first of its array or object
  bool failed_ = false;
  bool buffer_rules_ = false;
  std::optional<std::string> pending_;  // a buffered error's message, waiting for its position
  std::string scratch_;
  // The items and member values, and the member keys with where each ended,
  // of the arrays and objects being parsed, innermost last. Kept between
  // values so that their memory is reused.
  detail::ValueStack values_;
  std::vector<KeyPlace> keys_;
  std::string escaped_keys_;  // the keys that had escapes, decoded one after another
  std::vector<std::size_t> key_ends_;
  std::vector<std::size_t> order_;  // the order an object's members are built in
  TreeArena arena_;                  // where the arrays and objects captured take their storage
  Error error_;
};

}  // namespace json
