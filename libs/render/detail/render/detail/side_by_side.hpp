#pragma once
// Driver compiles of many pipelines run side by side: each is a long compile
// on one core, and a scene waits for the whole set.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/thread.hpp"

namespace render::detail {

// `make(i)` for every i below `count`, each on a thread of its own, answered
// in order of i. Where a thread cannot start, its `make` runs on the caller.
template <typename T, typename Make>
std::vector<std::expected<T, std::string>> side_by_side(std::size_t count, const Make& make) {
  std::vector<std::optional<std::expected<T, std::string>>> answers(count);
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto thread = base::spawn_thread("pipeline build", [&answers, &make, i] { answers[i].emplace(make(i)); });
    if (thread) {
      threads.push_back(std::move(*thread));
    } else {
      answers[i].emplace(make(i));
    }
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::expected<T, std::string>> made;
  made.reserve(count);
  for (auto& answer : answers)
    made.push_back(answer ? std::move(*answer) : std::unexpected(std::string("the pipeline build ended unanswered")));
  return made;
}

}  // namespace render::detail
