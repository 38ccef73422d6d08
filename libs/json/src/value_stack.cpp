#include "json/value_stack.hpp"

#include <algorithm>
#include <memory>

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
  std::uninitialized_move(first_, end_, grown);
  truncate(0);
  ::operator delete(first_);
  first_ = grown;
  end_ = grown + size;
  limit_ = grown + capacity;
}

}  // namespace json::detail
