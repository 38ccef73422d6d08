#pragma once
// What the real-net tests share: weights files written from a net's own tensor
// table, and the standard error of the vision threads.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "base/thread_keeper.hpp"
#include "eventually.hpp"

#include "test_support/log_lines.hpp"
#include "tinynet/nets/tensor_spec.hpp"
#include "tinynet/zqn1_writer.hpp"

namespace vision::testing {

// Every weight zero, so each output is its last layer's bias; tensors named in
// `set` take its values (a shorter list is repeated).
inline std::vector<std::byte> analytic_weights(const std::vector<tinynet::nets::TensorSpec>& table,
                                               const std::map<std::string, std::vector<float>>& set) {
  std::vector<tinynet::format::NamedTensor> tensors;
  for (const auto& spec : table) {
    std::size_t count = 1;
    for (const auto dim : spec.shape) count *= dim;
    std::vector<float> data(count, 0.0f);
    if (const auto it = set.find(spec.name); it != set.end())
      for (std::size_t i = 0; i < count; ++i) data[i] = it->second[i % it->second.size()];
    tensors.push_back({spec.name, spec.shape, std::move(data)});
  }
  return tinynet::format::write_zqn1(tensors, tinynet::format::Dtype::F32);
}

// Runs `steps` with standard error captured until the threads of `keeper`
// have ended, and gives what they wrote.
template <typename Fn>
std::string stderr_of(const base::ThreadKeeper& keeper, Fn steps) {
  test_support::capture_log();
  steps();
  EXPECT_TRUE(eventually([&] { return keeper.unjoined() == 0; }));
  return test_support::captured_log();
}

}  // namespace vision::testing
