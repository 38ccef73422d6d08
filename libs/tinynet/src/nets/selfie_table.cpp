// The segmentation net's layer shapes and the names its weights go by.
#include "selfie_table.hpp"

#include <fmt/format.h>

#include "tinynet/nets/selfie.hpp"

namespace tinynet::nets::selfie {

// run_sized and its helpers address these by position, so inserting a layer shifts every later
// index as well as the stored names.
const std::array<PwShape, kPointwise> kPwShapes = {{
    {16, 16},  {16, 8},    {8, 16},    {16, 16},  {16, 72},   {72, 24},   {24, 88},  {88, 24},   {24, 96},
    {96, 24},  {24, 96},   {96, 32},   {32, 128}, {128, 32},  {32, 128},  {128, 32}, {32, 128},  {128, 32},
    {32, 128}, {128, 32},  {32, 96},   {96, 24},  {24, 96},   {96, 32},   {32, 96},  {96, 24},   {24, 96},
    {96, 32},  {32, 128},  {32, 128},  {128, 24}, {24, 24},   {24, 24},   {24, 24},  {24, 16},   {16, 16},
    {16, 16},  {16, 16},   {16, 16},   {16, 16},  {16, 16},   {16, 16},
}};

// The four entries with stride 2, together with the stem's halving and less entry 2, take s2 down
// to 1/16; entries 8 to 10 refine the fusion stages.
const std::array<DwShape, kDepthwise> kDwShapes = {{
    {3, 16, 2}, {3, 72, 2}, {3, 88, 1}, {5, 96, 2}, {5, 128, 1}, {5, 128, 1},
    {5, 96, 1}, {5, 96, 1}, {3, 24, 1}, {3, 16, 1}, {3, 16, 1},
}};

// Gives 2 x 42 + 2 x 11 + 4 = 110 specs in the order Selfie::create consumes them.
std::vector<TensorSpec> tensor_table() {
  std::vector<TensorSpec> table;
  for (std::size_t n = 1; n <= kPointwise; ++n) {
    const PwShape& s = kPwShapes[n - 1];
    table.push_back({fmt::format("conv2d_{}.w", n), {s.cin, s.cout}});
    table.push_back({fmt::format("conv2d_{}.b", n), {s.cout}});
  }
  for (std::size_t e = 0; e < kDepthwise; ++e) {
    const DwShape& s = kDwShapes[e];
    // Pointwise names count from 1, so entry 0 is conv2d_1, but depthwise entry 0 has no suffix
    // and entry 1 is depthwise_conv2d_1.
    const std::string prefix = e == 0 ? "depthwise_conv2d" : fmt::format("depthwise_conv2d_{}", e);
    table.push_back({prefix + ".w", {s.k, s.k, s.c}});
    table.push_back({prefix + ".b", {s.c}});
  }
  table.push_back({"conv2d.w", {3, 3, 3, 16}});
  table.push_back({"conv2d.b", {16}});
  // The 16 matches the channels of the last fusion stage, which this layer turns into one output
  // value per pixel.
  table.push_back({"conv2d_transpose.w", {2, 2, 16}});
  table.push_back({"conv2d_transpose.b", {1}});
  return table;
}

}  // namespace tinynet::nets::selfie
