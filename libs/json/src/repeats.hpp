#pragma once
// Finding repeated keys among the members of one object.
#include <cstddef>
#include <string_view>
#include <unordered_set>

namespace json {

// Lengths and first bytes settle most pairs without a call to compare them.
inline bool same_key(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || a.front() == b.front()) && a == b;
}

// The index of the first key equal to an earlier one, or `n` when every key
// is new. `key(i)` gives the i-th key. Small objects compare pairs (lengths
// first); larger ones look each key up in a hash set.
template <typename KeyAt>
std::size_t first_repeat(std::size_t n, KeyAt key) {
  constexpr std::size_t kPairwiseUpTo = 16;
  if (n <= kPairwiseUpTo) {
    for (std::size_t i = 1; i < n; ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (same_key(key(i), key(j))) return i;
    return n;
  }
  std::unordered_set<std::string_view> seen;
  seen.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (!seen.insert(std::string_view(key(i))).second) return i;
  return n;
}

}  // namespace json
