#pragma once
// Equality of JSON documents as JSON sees them, beside `operator==` (which
// compares the tree as stored): objects are equal with the same keys in any
// order, arrays item by item in order, and numbers only in the same form: an
// integer equals an integer of the same value (read as unsigned or as signed),
// never a float, and floats compare as floats.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "json/value.hpp"

namespace json {

bool equal_documents(const Value& a, const Value& b);

namespace detail {

inline bool equal_integers(const Value& a, const Value& b) {
  const std::uint64_t* ua = a.if_unsigned();
  const std::uint64_t* ub = b.if_unsigned();
  const std::int64_t* sa = a.if_signed();
  const std::int64_t* sb = b.if_signed();
  if (ua && ub) return *ua == *ub;
  if (sa && sb) return *sa == *sb;
  // One of each: equal only when the signed one is not negative.
  if (ua && sb) return *sb >= 0 && static_cast<std::uint64_t>(*sb) == *ua;
  if (sa && ub) return *sa >= 0 && static_cast<std::uint64_t>(*sa) == *ub;
  return false;
}

// Members sorted by key; repeated keys keep their relative order, so two
// objects with the same repeats in the same order compare equal.
inline std::vector<const Member*> by_key(const Object& object) {
  std::vector<const Member*> members;
  members.reserve(object.size());
  for (const Member& m : object) members.push_back(&m);
  std::stable_sort(members.begin(), members.end(), [](const Member* x, const Member* y) { return x->key < y->key; });
  return members;
}

inline bool equal_objects(const Object& a, const Object& b) {
  if (a.size() != b.size()) return false;
  const auto sorted_a = by_key(a);
  const auto sorted_b = by_key(b);
  for (std::size_t i = 0; i < sorted_a.size(); ++i) {
    if (sorted_a[i]->key != sorted_b[i]->key || !equal_documents(sorted_a[i]->value, sorted_b[i]->value)) return false;
  }
  return true;
}

}  // namespace detail

inline bool equal_documents(const Value& a, const Value& b) {
  const bool integer_a = a.kind() == Kind::Unsigned || a.kind() == Kind::Signed;
  const bool integer_b = b.kind() == Kind::Unsigned || b.kind() == Kind::Signed;
  if (integer_a || integer_b) return detail::equal_integers(a, b);
  if (a.kind() != b.kind()) return false;
  if (const Array* array_a = a.if_array()) {
    const Array& array_b = *b.if_array();
    return std::equal(array_a->begin(), array_a->end(), array_b.begin(), array_b.end(), equal_documents);
  }
  if (const Object* object_a = a.if_object()) return detail::equal_objects(*object_a, *b.if_object());
  return a == b;
}

}  // namespace json
