#pragma once
// A range of values made one by one from their index, for filling a vector
// with `assign`: the vector takes its room once and makes each element in
// place, where a loop of emplace_back checks its room for every one.
#include <cstddef>
#include <iterator>
#include <utility>

namespace json {

// Each element is made by a conversion from what the iterator gives, so that
// it is made right where the vector keeps it: made apart and moved there, a
// small text written byte by byte would be read back whole before its bytes
// had all landed, which stalls the processor.
template <typename Make>
class MadeIterator {
 public:
  using value_type = decltype(std::declval<Make&>()(std::size_t{}));
  class Made {
   public:
    Made(Make& make, std::size_t index) : make_(make), index_(index) {}
    operator value_type() const { return make_(index_); }

   private:
    Make& make_;
    std::size_t index_;
  };
  using iterator_category = std::forward_iterator_tag;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = Made;

  MadeIterator(std::size_t index, Make& make) : index_(index), make_(&make) {}
  Made operator*() const { return Made(*make_, index_); }
  MadeIterator& operator++() {
    ++index_;
    return *this;
  }
  MadeIterator operator++(int) {
    MadeIterator before = *this;
    ++index_;
    return before;
  }
  friend bool operator==(const MadeIterator& a, const MadeIterator& b) { return a.index_ == b.index_; }

 private:
  std::size_t index_;
  Make* make_;
};

// Fills `out` with make(0), ..., make(n - 1).
template <typename Vector, typename Make>
void assign_made(Vector& out, std::size_t n, Make make) {
  out.assign(MadeIterator<Make>(0, make), MadeIterator<Make>(n, make));
}

}  // namespace json
