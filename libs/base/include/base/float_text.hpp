#pragma once
// Floating-point numbers read from text by the rules of std::from_chars (the
// C locale; no leading "+" or space; no hexadecimal; "inf", "infinity", "nan"
// and "nan(...)" in any case), under either standard library: libc++ 16, which
// the fuzz targets build with, has no floating-point std::from_chars.
#include <charconv>

namespace base {

// As std::from_chars(first, last, value): the end of the number read and no
// error; `first` and std::errc::invalid_argument when no number starts there;
// std::errc::result_out_of_range when it overflows or a non-zero number rounds
// to zero. `value` changes only without an error.
std::from_chars_result float_from_chars(const char* first, const char* last, float& value);
std::from_chars_result float_from_chars(const char* first, const char* last, double& value);

namespace detail {

// The same through strtof and strtod in the C locale: what the two above use
// where the standard library has no floating-point std::from_chars, built
// everywhere so that a test holds it to std::from_chars.
std::from_chars_result float_from_chars_c(const char* first, const char* last, float& value);
std::from_chars_result float_from_chars_c(const char* first, const char* last, double& value);

}  // namespace detail
}  // namespace base
