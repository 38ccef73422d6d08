#pragma once
// An enlarged picture reads the same source column for neighbouring output
// columns. Per-pixel work that depends only on the source pixel (the key) is
// done once per run of equal columns and then spread to the run.
#include <cstdint>
#include <span>
#include <vector>

namespace player::frame {

template <typename Index>
struct DistinctColumns {
  std::vector<Index> sources;       // the source column of each run, in order
  std::vector<std::uint32_t> runs;  // per output column, the index of its run

  explicit DistinctColumns(std::span<const Index> columns) {
    runs.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (sources.empty() || sources.back() != columns[i]) sources.push_back(columns[i]);
      runs[i] = static_cast<std::uint32_t>(sources.size() - 1);
    }
  }
};

}  // namespace player::frame
