#pragma once
// An owning pointer for a large record held by another record (a face look's
// gear and facial elements): empty or holding one value, copied deeply and
// compared by content, so the holder stays a plain value. `AsBoxed` is the
// field codec that reads and writes it like an optional record.
#include <memory>
#include <optional>
#include <utility>

#include "json/read.hpp"
#include "json/value.hpp"
#include "json/write_record.hpp"

namespace core {

template <typename T>
class Boxed {
 public:
  Boxed() = default;
  explicit Boxed(T value) : held_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : held_(copy(other)) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    if (this != &other) held_ = copy(other);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  ~Boxed() = default;

  explicit operator bool() const { return held_ != nullptr; }
  const T& operator*() const { return *held_; }
  T& operator*() { return *held_; }
  const T* operator->() const { return held_.get(); }
  T* operator->() { return held_.get(); }

  // Both empty, or both holding equal values.
  friend bool operator==(const Boxed& a, const Boxed& b) {
    if (!a.held_ || !b.held_) return a.held_ == b.held_;
    return *a.held_ == *b.held_;
  }

 private:
  static std::unique_ptr<T> copy(const Boxed& other) {
    return other.held_ ? std::make_unique<T>(*other.held_) : nullptr;
  }

  std::unique_ptr<T> held_;
};

// Null (or an absent key) reads as empty, anything else as the record. Written
// as the record's object in ascending key order, the order of the value trees
// the stage logic keeps its looks in; pair it with `.omit_when(box_is_empty)` so
// an empty box leaves its key out.
struct AsBoxed {
  template <typename Source, typename T>
  bool read(Source& source, Boxed<T>& out) const {
    std::optional<T> value;
    if (!json::read_next(source, value)) return false;
    out = value ? Boxed<T>(*std::move(value)) : Boxed<T>();
    return true;
  }
  template <typename T>
  json::Value to_value(const Boxed<T>& boxed) const {
    return boxed ? json::to_value(*boxed, json::KeyOrder::Ascending) : json::Value();
  }
};

inline constexpr auto box_is_empty = [](const auto& held) { return !held; };

}  // namespace core
