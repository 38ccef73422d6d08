#include "base/float_text.hpp"

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace base {
namespace detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether [at, last) starts with `word`, a lower-case word, in any case.
bool starts_with_word(const char* at, const char* last, std::string_view word) {
  if (static_cast<std::size_t>(last - at) < word.size()) return false;
  for (const char c : word) {
    if ((*at | 0x20) != c) return false;
    ++at;
  }
  return true;
}

// The end of a decimal number's text starting at `at` (digits with at most one
// point, then an exponent only if it has a digit), or `at` when none starts
// there; `nonzero` tells whether a significant digit is not 0.
const char* decimal_end(const char* at, const char* last, bool& nonzero) {
  const char* p = at;
  bool digits = false;
  nonzero = false;
  const auto digit_run = [&] {
    for (; p != last && is_digit(*p); ++p) {
      digits = true;
      nonzero |= *p != '0';
    }
  };
  digit_run();
  if (p != last && *p == '.') {
    ++p;
    digit_run();
  }
  if (!digits) return at;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    if (e != last && (*e == '+' || *e == '-')) ++e;
    if (e != last && is_digit(*e)) {
      while (e != last && is_digit(*e)) ++e;
      p = e;
    }
  }
  return p;
}

template <typename T>
T strto_c(const char* text) {
  // Never freed: one C locale for the whole process.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  if constexpr (std::is_same_v<T, float>) {
    return strtof_l(text, nullptr, c_locale);
  } else {
    return strtod_l(text, nullptr, c_locale);
  }
}

template <typename T>
std::from_chars_result read(const char* first, const char* last, T& value) {
  const bool negative = first != last && *first == '-';
  const char* body = first + (negative ? 1 : 0);
  const T sign = negative ? T{-1} : T{1};
  if (starts_with_word(body, last, "inf")) {
    value = sign * std::numeric_limits<T>::infinity();
    return {body + (starts_with_word(body, last, "infinity") ? 8 : 3), {}};
  }
  if (starts_with_word(body, last, "nan")) {
    const char* end = body + 3;
    // A "(...)" of letters, digits and underscores belongs to it, when closed.
    if (end != last && *end == '(') {
      const char* p = end + 1;
      while (p != last && (is_digit(*p) || ((*p | 0x20) >= 'a' && (*p | 0x20) <= 'z') || *p == '_')) ++p;
      if (p != last && *p == ')') end = p + 1;
    }
    value = std::copysign(std::numeric_limits<T>::quiet_NaN(), sign);
    return {end, {}};
  }
  bool nonzero = false;
  const char* end = decimal_end(body, last, nonzero);
  if (end == body) return {first, std::errc::invalid_argument};
  const T read = strto_c<T>(std::string(first, end).c_str());
  if (std::isinf(read) || (read == 0 && nonzero)) return {end, std::errc::result_out_of_range};
  value = read;
  return {end, {}};
}

}  // namespace

std::from_chars_result float_from_chars_c(const char* first, const char* last, float& value) {
  return read(first, last, value);
}

std::from_chars_result float_from_chars_c(const char* first, const char* last, double& value) {
  return read(first, last, value);
}

}  // namespace detail

#if defined(__cpp_lib_to_chars)
std::from_chars_result float_from_chars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}

std::from_chars_result float_from_chars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#else
std::from_chars_result float_from_chars(const char* first, const char* last, float& value) {
  return detail::float_from_chars_c(first, last, value);
}

std::from_chars_result float_from_chars(const char* first, const char* last, double& value) {
  return detail::float_from_chars_c(first, last, value);
}
#endif

}  // namespace base
