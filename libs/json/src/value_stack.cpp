#include "json/value_stack.hpp"

#include <algorithm>
#include <cstring>

namespace json::detail {

ValueStack::~ValueStack() {
  truncate(0);
  ::operator delete(first_);
}

void ValueStack::grow() {
  constexpr std::size_t kFirstCapacity = 64;
  const std::size_t size = this->size();
  const std::size_t capacity = std::max(kFirstCapacity, 2 * static_cast<std::size_t>(limit_ - first_));
  auto* grown = static_cast<Value*>(::operator new(capacity * sizeof(Value)));
  // A value is its sixteen-byte cell, which points at nothing inside itself:
  // the cells are carried over as they are, and the old room freed without
  // a destructor for each.
  if (size != 0) std::memcpy(static_cast<void*>(grown), static_cast<const void*>(first_), size * sizeof(Value));
  ::operator delete(first_);
  first_ = grown;
  end_ = grown + size;
  limit_ = grown + capacity;
}

}  // namespace json::detail
