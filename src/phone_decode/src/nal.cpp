/*
 * Finds all start codes first, then cuts the stream between them. The returned spans point into
 * the caller's bytes, which must outlive them.
 */
#include "phone_decode/nal.hpp"

#include <algorithm>

namespace phone_decode {
namespace {

bool start_code_at(std::span<const std::uint8_t> data, std::size_t i) {
  return data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1;
}

}  // namespace

std::vector<std::span<const std::uint8_t>> split_nal(std::span<const std::uint8_t> data) {
  std::vector<std::size_t> starts;  // of the start codes
  for (std::size_t i = 0; i + 3 <= data.size(); ++i)
    if (start_code_at(data, i)) starts.push_back(i);
  std::vector<std::span<const std::uint8_t>> units;
  for (std::size_t n = 0; n < starts.size(); ++n) {
    const std::size_t begin = starts[n] + 3;
    // In 00 00 01 67 42 00 00 00 01 68 the codes start at 0 and 6; the first unit runs from 3 to 6
    // and loses its trailing zero, leaving 67 42.
    std::size_t end = n + 1 < starts.size() ? starts[n + 1] : data.size();
    while (end > begin && data[end - 1] == 0) --end;
    if (end > begin) units.push_back(data.subspan(begin, end - begin));
  }
  return units;
}

}  // namespace phone_decode
