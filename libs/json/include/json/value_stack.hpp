#pragma once
// The stack the parser gathers the items and member values of its open
// containers on. A container's values leave it all at once, moved into the
// container's body: what they leave behind is null, so the stack forgets them
// without visiting each, where a vector would run every destructor. Growing
// is out of line, so that a push inlines to a check and a store.
#include <cstddef>
#include <new>
#include <utility>

#include "json/value.hpp"

namespace json::detail {

class ValueStack {
 public:
  ValueStack() = default;
  ValueStack(const ValueStack&) = delete;
  ValueStack& operator=(const ValueStack&) = delete;
  ~ValueStack();

  std::size_t size() const noexcept { return static_cast<std::size_t>(end_ - first_); }
  Value* begin() noexcept { return first_; }
  Value* end() noexcept { return end_; }
  Value& operator[](std::size_t i) noexcept { return first_[i]; }
  Value& back() noexcept { return end_[-1]; }

  template <typename... Args>
  [[gnu::always_inline]] Value& push(Args&&... args) {
    if (end_ == limit_) [[unlikely]] grow();
    new (end_) Value(std::forward<Args>(args)...);
    return *end_++;
  }
  // Destroys the values from the `n`th on.
  void truncate(std::size_t n) noexcept {
    for (Value* keep = first_ + n; end_ != keep;) (--end_)->~Value();
  }
  // Drops the values from the `n`th on, every one of them moved from (null),
  // so that none has anything to free.
  void drop_moved(std::size_t n) noexcept { end_ = first_ + n; }

 private:
  void grow();

  Value* first_ = nullptr;
  Value* end_ = nullptr;
  Value* limit_ = nullptr;
};

}  // namespace json::detail
