#pragma once
// The stack the parser gathers the items and member values of its open
// containers on. A container's values leave it all at once, moved into the
// container's body: what they leave behind is null, so the stack forgets them
// without visiting each, where a vector would run every destructor. Growing
// is out of line, so that a push inlines to a check and a store.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  // A number of `kind` with the bits of its word. Each value is read back
  // soon, when its container closes: written as one sixteen-byte store, it
  // is read straight from that store, where a tag byte and a word written
  // apart would hold the read until both have reached the cache.
  [[gnu::always_inline]] void push_number(Kind kind, std::uint64_t bits) {
    if (end_ == limit_) [[unlikely]] grow();
    const std::uint64_t words[2] = {static_cast<std::uint8_t>(kind), bits};
    new (end_) Value();
    std::memcpy(&end_->cell(), words, sizeof words);
    ++end_;
  }
  // A container the parser built in tree storage, as one sixteen-byte store
  // for the same reason. Its body is made of pieces of the arena filling on
  // this thread (json/tree_allocator.hpp): all those handed out since it
  // held `opened` pieces. Left untouched, such a container gives them back
  // at once when it goes, without visiting what it holds; without an arena
  // filling, its body came from the heap and goes piece by piece.
  [[gnu::always_inline]] void push_parsed(Kind kind, void* body, std::size_t opened) {
    if (end_ == limit_) [[unlikely]] grow();
    std::uint64_t words[2] = {static_cast<std::uint8_t>(kind), reinterpret_cast<std::uintptr_t>(body)};
    if (const TreeArena* arena = current_arena) {
      const std::size_t pieces = arena->pieces_in_use() - opened;
      if (pieces <= std::numeric_limits<std::uint32_t>::max()) words[0] |= kIntact | std::uint64_t{pieces} << 32;
    }
    new (end_) Value();
    std::memcpy(&end_->cell(), words, sizeof words);
    ++end_;
  }
  // The same for text of at most kSmallText bytes that lies inside a larger
  // buffer, with two readable bytes before it and kSmallText + 1 from its
  // start: the load from two bytes before the text puts it where a small
  // String keeps it, and the tag and size take the place of those two bytes.
  // Nothing branches on the length, which varies from string to string.
  [[gnu::always_inline]] void push_small_text_inside(std::string_view text) {
#if defined(__SSE2__)
    if (end_ == limit_) [[unlikely]] grow();
    const int n = static_cast<int>(text.size());
    __m128i cell = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() - 2));
    // The bytes from the closing NUL on cleared, by a mask loaded from where
    // it keeps the first n + 2.
    cell = _mm_and_si128(cell, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeepWindow + 16 - (n + 2))));
    cell = _mm_insert_epi16(cell, kStringTag | n << 8, 0);
    new (end_) Value();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&end_->cell()), cell);
    ++end_;
#else
    push(text);
#endif
  }
  // Destroys the values from the `n`th on.
  void truncate(std::size_t n) noexcept {
    for (Value* keep = first_ + n; end_ != keep;) (--end_)->~Value();
  }
  // Drops the values from the `n`th on, every one of them moved from (null)
  // or relocated (its cell copied into a container that owns it now), so
  // that none is freed here.
  void drop_moved(std::size_t n) noexcept { end_ = first_ + n; }

 private:
  void grow();

#if defined(__SSE2__)
  // Sixteen set bytes, then sixteen clear: sixteen of them loaded from 16 - k
  // on keep the first k bytes of a block.
  alignas(32) static constexpr unsigned char kKeepWindow[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
#endif

  Value* first_ = nullptr;
  Value* end_ = nullptr;
  Value* limit_ = nullptr;
};

}  // namespace json::detail
