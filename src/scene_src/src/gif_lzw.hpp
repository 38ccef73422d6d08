#pragma once
// The LZW stage of the GIF decoder: codes read least significant bit first,
// the code width growing from the minimum code size + 1 up to 12 bits, a
// table of 4,096 entries. Decoding stops quietly on the end code, on an
// invalid code, at the end of the data, or when the sink wants no more.
#include <cstdint>
#include <span>

namespace scene_src::gif {

class IndexSink {
 public:
  virtual ~IndexSink() = default;
  // False once no further index matters.
  virtual bool wants_more() const = 0;
  virtual void put(std::uint8_t index) = 0;
};

// `min_code_size` is 1 to 11.
void lzw_decode(std::span<const std::uint8_t> data, unsigned min_code_size, IndexSink& sink);

}  // namespace scene_src::gif
