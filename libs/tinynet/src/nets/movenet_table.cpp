// The pose net's layer shapes and the names its weights go by.
#include "movenet_table.hpp"

#include <fmt/format.h>

#include "tinynet/nets/movenet.hpp"

namespace tinynet::nets::movenet {

// The position is the layer number used by the block, lateral and head tables and in the weight
// names. Only the head outputs 1, 17, 34 and 34 are not multiples of 8, so only they grow when
// loaded.
const std::array<PwShape, kPointwise> kPwShapes = {{
    {32, 16},   {16, 96},   {96, 24},   {24, 144},  {144, 24},  {24, 24},   {24, 144},   {144, 32},  {32, 192},
    {192, 32},  {32, 192},  {192, 32},  {32, 32},   {32, 192},  {192, 64},  {64, 384},   {384, 64},  {64, 384},
    {384, 64},  {64, 384},  {384, 64},  {64, 64},   {64, 384},  {384, 96},  {96, 576},   {576, 96},  {96, 576},
    {576, 96},  {96, 576},  {576, 160}, {160, 960}, {960, 160}, {160, 960}, {960, 160},  {160, 960}, {960, 320},
    {320, 1280}, {1280, 64}, {64, 32},  {32, 24},   {24, 24},   {24, 96},   {96, 1},     {24, 96},   {96, 17},
    {24, 96},   {96, 34},   {24, 96},   {96, 34},
}};

// Kernels are all 3 x 3, so only channels and stride vary. Each channel count must equal that of
// the tensor fed in: entry 0 takes the stem's 32.
const std::array<DwShape, kDepthwise> kDwShapes = {{
    {32, 1},  {96, 2},  {144, 1}, {144, 2}, {192, 1}, {192, 1}, {192, 2}, {384, 1},
    {384, 1}, {384, 1}, {384, 1}, {576, 1}, {576, 1}, {576, 2}, {960, 1}, {960, 1},
    {960, 1}, {64, 1},  {32, 1},  {24, 1},  {24, 1},  {24, 1},  {24, 1},  {24, 1},
}};

// Gives 2 x 49 + 2 x 24 + 3 = 149 specs. Movenet::create consumes them by position, weights before
// bias, so a reordering here needs the same one there.
std::vector<TensorSpec> tensor_table() {
  std::vector<TensorSpec> table;
  for (std::size_t i = 0; i < kPointwise; ++i) {
    table.push_back({fmt::format("pw{}.w", i), {kPwShapes[i].cin, kPwShapes[i].cout}});
    table.push_back({fmt::format("pw{}.b", i), {kPwShapes[i].cout}});
  }
  for (std::size_t i = 0; i < kDepthwise; ++i) {
    table.push_back({fmt::format("dw{}.w", i), {3, 3, kDwShapes[i].c}});
    table.push_back({fmt::format("dw{}.b", i), {kDwShapes[i].c}});
  }
  table.push_back({"stem.w", {3, 3, 3, 32}});
  table.push_back({"stem.b", {32}});
  table.push_back({"center.w", {kGrid, kGrid}});
  return table;
}

}  // namespace tinynet::nets::movenet
