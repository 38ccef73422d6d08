/*
 * Parses box headers and walks sibling boxes without copying: payloads are views into the caller's
 * bytes, so a nested box is found by searching its parent's payload.
 */
#include "boxes.hpp"

#include "be_reader.hpp"

namespace video::mp4 {

std::optional<BoxHeader> box_header(Bytes bytes) {
  const BeReader reader(bytes);
  const auto size32 = reader.u32(0);
  if (!size32 || bytes.size() < 8) return std::nullopt;
  BoxHeader header{*size32, 8};
  if (*size32 == 1) {
    const auto size64 = reader.u64(8);
    if (!size64) return std::nullopt;
    header = {*size64, 16};
  }
  // Only a 0 in the 32-bit field means open-ended; a 64-bit size of 0 is refused here. A nonzero
  // size can thus have its header subtracted without wrapping.
  if (*size32 != 0 && header.size < header.header) return std::nullopt;
  return header;
}

void for_each_box(Bytes range, const std::function<bool(std::string_view type, Bytes payload)>& visit) {
  while (range.size() >= 8) {
    const auto header = box_header(range);
    if (!header) return;
    const std::uint64_t size = header->size == 0 ? range.size() : header->size;
    if (size > range.size()) return;
    const std::string_view type(reinterpret_cast<const char*>(range.data() + 4), 4);
    if (!visit(type, range.subspan(header->header, size - header->header))) return;
    // At least 8 bytes go each time, so the walk ends.
    range = range.subspan(size);
  }
}

std::optional<Bytes> find_box(Bytes range, std::string_view type) {
  std::optional<Bytes> found;
  for_each_box(range, [&](std::string_view box, Bytes payload) {
    if (box != type) return true;
    found = payload;
    return false;
  });
  return found;
}

}  // namespace video::mp4
