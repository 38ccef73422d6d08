// Writes inert weights for both nets from their own tensor tables, laid out as
// the shipped files are (half precision, 64-byte regions): every weight zero,
// the mask bias and the keypoint heatmap biases strongly negative, so the mask
// is near 0 everywhere and no keypoint scores. Usage: <selfie out> <movenet out>
#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "tinynet/nets/movenet.hpp"
#include "tinynet/nets/selfie.hpp"
#include "tinynet/zqn1_writer.hpp"

namespace {

constexpr float kOffBias = -16.0f;  // sigmoid(-16) is about 1e-7

bool write(const std::vector<tinynet::nets::TensorSpec>& table, const std::set<std::string>& off_biases,
           std::size_t expected_bytes, const char* path) {
  std::vector<tinynet::format::NamedTensor> tensors;
  for (const auto& spec : table) {
    std::size_t count = 1;
    for (const auto dim : spec.shape) count *= dim;
    tensors.push_back({spec.name, spec.shape, std::vector<float>(count, off_biases.contains(spec.name) ? kOffBias : 0)});
  }
  const std::vector<std::byte> file = tinynet::format::write_zqn1(tensors, tinynet::format::Dtype::F16);
  if (file.size() != expected_bytes) {
    fmt::print(stderr, "{}: {} bytes, expected {}\n", path, file.size(), expected_bytes);
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fmt::print(stderr, "usage: {} <selfie.zqn1> <movenet.zqn1>\n", argv[0]);
    return 2;
  }
  const bool ok = write(tinynet::nets::selfie::tensor_table(), {"conv2d_transpose.b"}, 219'200, argv[1]) &&
                  write(tinynet::nets::movenet::tensor_table(), {"pw44.b"}, 4'648'832, argv[2]);
  return ok ? 0 : 1;
}
