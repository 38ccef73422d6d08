#pragma once
// A stream whose reads and writes follow a script, for the frame layer's
// edge cases: input is handed out in given slices, and each write answers
// with the next scripted result (how many bytes it takes, or an error).
#include <algorithm>
#include <cstdint>
#include <deque>
#include <expected>
#include <system_error>
#include <vector>

#include "show_link/net/stream.hpp"

namespace show_link::testing {

class ScriptStream final : public net::Stream {
 public:
  using Result = std::expected<std::size_t, std::error_code>;

  std::vector<std::uint8_t> input;   // what reads hand out; then end of stream
  std::size_t read_slice = 1 << 20;  // at most this many bytes a read
  std::deque<Result> write_results;  // next results of writes; once empty, writes take everything
  std::vector<std::uint8_t> written;
  std::size_t write_calls = 0;

  Result read_some(std::span<std::uint8_t> out) override {
    const std::size_t n = std::min({out.size(), read_slice, input.size() - read_at_});
    std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(read_at_), n, out.begin());
    read_at_ += n;
    return n;
  }

  Result write_some(std::span<const std::uint8_t> bytes) override {
    ++write_calls;
    Result result = bytes.size();
    if (!write_results.empty()) {
      result = write_results.front();
      write_results.pop_front();
    }
    if (result) {
      result = std::min(*result, bytes.size());
      written.insert(written.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(*result));
    }
    return result;
  }

 private:
  std::size_t read_at_ = 0;
};

}  // namespace show_link::testing
