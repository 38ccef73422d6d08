#pragma once
// The two byte scans the parser spends most of its time in, 16 bytes at a
// time where SSE2 is available (always on x86-64). The portable loops are the
// reference the vector ones are tested against, and the fallback elsewhere.
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json::scan {

// Bytes that end the plain run of a string: '"', '\\', control characters and
// every byte of a multi-byte UTF-8 sequence (checked one sequence at a time).
constexpr bool is_plain(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\' && c < 0x80; }
constexpr bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// The first byte in [p, end) that is not plain, or end.
inline const char* plain_run_portable(const char* p, const char* end) {
  while (p != end && is_plain(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// The first byte in [p, end) that is not JSON white space, or end.
inline const char* space_run_portable(const char* p, const char* end) {
  while (p != end && is_space(*p)) ++p;
  return p;
}

#if defined(__SSE2__)

[[gnu::always_inline]] inline const char* plain_run(const char* p, const char* end) {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  // Signed: below 0x20 catches the control characters and, as negative
  // numbers, every byte from 0x80 up.
  const __m128i space = _mm_set1_epi8(0x20);
  for (; end - p >= 16; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
                                      _mm_cmplt_epi8(block, space));
    if (const int mask = _mm_movemask_epi8(stop)) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
  return plain_run_portable(p, end);
}

[[gnu::always_inline]] inline const char* space_run(const char* p, const char* end) {
  // Compact text has no white space or one byte of it: look before loading.
  // Every white space byte is at most ' ', so one comparison settles the rest.
  if (p == end || static_cast<unsigned char>(*p) > ' ' || !is_space(*p)) return p;
  for (; end - p >= 16; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i spaces =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))),
                     _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\r'))));
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(spaces)) & 0xFFFFu;
    if (other != 0) return p + __builtin_ctz(other);
  }
  return space_run_portable(p, end);
}

#else

inline const char* plain_run(const char* p, const char* end) { return plain_run_portable(p, end); }
inline const char* space_run(const char* p, const char* end) { return space_run_portable(p, end); }

#endif

}  // namespace json::scan
