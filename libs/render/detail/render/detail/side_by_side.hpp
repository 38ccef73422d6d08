#pragma once
// Driver compiles of many pipelines run side by side: each is a long compile
// on one core, and a scene waits for the whole set.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/thread.hpp"

namespace render::detail {

// `make(i)` for every i below `count`, answered in order of i. The calls run
// on as many threads as the machine has cores (the caller's among them),
// each thread taking the next i as it finishes one: more threads than cores
// would only hold more compiles in memory at once. Where a thread cannot
// start, the others (and at least the caller) do its share.
template <typename T, typename Make>
std::vector<std::expected<T, std::string>> side_by_side(std::size_t count, const Make& make) {
  if (count == 0) return {};
  std::vector<std::optional<std::expected<T, std::string>>> answers(count);
  std::atomic<std::size_t> next{0};
  const auto work = [&answers, &make, &next, count] {
    for (std::size_t i = next++; i < count; i = next++) answers[i].emplace(make(i));
  };
  const std::size_t helpers = std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency())) - 1;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (std::size_t i = 0; i < helpers; ++i) {
    if (auto thread = base::spawn_thread("pipeline build", work)) threads.push_back(std::move(*thread));
  }
  work();
  for (std::thread& thread : threads) thread.join();
  std::vector<std::expected<T, std::string>> made;
  made.reserve(count);
  for (auto& answer : answers) made.push_back(std::move(*answer));
  return made;
}

}  // namespace render::detail
