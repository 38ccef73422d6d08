#pragma once
// Driver compiles of many pipelines run side by side: each is a long compile
// on one core, and a scene waits for the whole set.
#include <algorithm>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "base/fork_join.hpp"

namespace render::detail {

// `make(i)` for every i below `count`, answered in order of i. The calls run
// on as many threads as there are processors it may run on (the caller's among
// them), each taking the next i as it finishes one: more threads than
// processors would only hold more compiles in memory at once. Where a thread
// cannot start, the others (and at least the caller) do its share.
template <typename T, typename Make>
std::vector<std::expected<T, std::string>> side_by_side(std::size_t count, const Make& make) {
  std::vector<std::optional<std::expected<T, std::string>>> answers(count);
  base::ForkJoin pool("pipelines", std::min(count, base::processors()));
  pool.run_or_rethrow(count, [&](std::size_t i) { answers[i].emplace(make(i)); });
  std::vector<std::expected<T, std::string>> made;
  made.reserve(count);
  for (auto& answer : answers) made.push_back(std::move(*answer));
  return made;
}

}  // namespace render::detail
