#pragma once
// Several pieces of work timed in turn, one call of each per round, so that
// every one sees the same load on a shared machine: their medians make the
// ratios a benchmark prints as its last line, which hold across machines
// where absolute times do not.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace bench {

struct Work {
  std::string name;
  std::function<void()> call;
  std::function<void()> prepare = {};  // before each call, untimed
};

// The median milliseconds of one call of each piece of work, in their order,
// over `rounds` rounds after one round to warm up.
inline std::vector<double> interleaved_medians(std::span<const Work> works, int rounds) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::vector<double>> times(works.size());
  for (int round = -1; round < rounds; ++round) {
    for (std::size_t i = 0; i < works.size(); ++i) {
      if (works[i].prepare) works[i].prepare();
      const auto start = Clock::now();
      works[i].call();
      const auto end = Clock::now();
      if (round >= 0) times[i].push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
  }
  std::vector<double> medians;
  for (std::vector<double>& t : times) {
    std::ranges::nth_element(t, t.begin() + static_cast<std::ptrdiff_t>(t.size() / 2));
    medians.push_back(t[t.size() / 2]);
  }
  return medians;
}

}  // namespace bench
