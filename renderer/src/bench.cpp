/*
 * Turns the timing samples of a bench run into text: a summary line, a line per column and a CSV
 * table. frame_row lays a sample out in the same order in which bench_columns lists the names, so
 * one position means the same column in both, and any new column has to be added to both at the
 * same place. A value that was not measured stays an empty optional: the statistics leave it out
 * and the CSV shows an empty cell.
 */
#include "renderer/bench.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace renderer {
namespace {

// The value at rank ceil(fraction x n), counted from 1, of a sorted list.
double at_rank(std::span<const double> sorted, double fraction) {
  const double n = static_cast<double>(sorted.size());
  // With 10 values, 0.5 gives rank 5 and 0.95 gives ceil(9.5) = 10, so the result is always a
  // measured value and never a mean of two neighbours.
  const auto rank = static_cast<std::size_t>(std::min(std::ceil(fraction * n), n));
  // Rank 0 is raised to 1 so that the subtraction cannot wrap. The list must not be empty;
  // bench_stats returns before calling when it is.
  return sorted[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace

std::optional<BenchStats> bench_stats(std::span<const double> values) {
  if (values.empty()) return std::nullopt;
  std::vector<double> sorted(values.begin(), values.end());
  // strong_order also ranks NaN, where a plain < would break the ordering that sort requires.
  std::ranges::sort(sorted, [](double a, double b) { return std::strong_order(a, b) < 0; });
  return BenchStats{std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size()),
                    at_rank(sorted, 0.5), at_rank(sorted, 0.95), sorted.back()};
}

const std::array<std::string, kBenchColumnCount>& bench_columns() {
  static const auto columns = [] {
    std::array<std::string, kBenchColumnCount> names;
    auto next = names.begin();
    *next++ = "cpu_ms";
    *next++ = "wait_ms";
    for (std::string_view pass : render::kPassNames) *next++ = fmt::format("{}_ms", pass);
    *next++ = "gpu_frame_ms";
    for (std::string_view span : render::perf::kSpanNames) *next++ = fmt::format("cpu_{}_ms", span);
    return names;
  }();
  return columns;
}

std::array<std::optional<double>, kBenchColumnCount> frame_row(const FrameSample& sample) {
  std::array<std::optional<double>, kBenchColumnCount> row;
  auto next = row.begin();
  *next++ = sample.cpu_ms;
  *next++ = sample.wait_ms;
  // The pass columns line up with their names only while pass_ms has as many entries as
  // render::kPassNames.
  next = std::ranges::copy(sample.pass_ms, next).out;
  *next++ = sample.gpu_frame_ms;
  std::ranges::copy(sample.span_ms, next);
  return row;
}

std::array<std::optional<double>, gpu::kMaxTimedPasses> pass_values(const gpu::PassMs* record) {
  std::array<std::optional<double>, gpu::kMaxTimedPasses> values;
  if (!record) return values;
  for (std::size_t i = 0; i < render::kPassNames.size(); ++i) {
    // Passes are looked up by name, so one that the record lacks leaves a gap at its own index
    // instead of shifting the later ones.
    if (auto ms = record->get(render::kPassNames[i])) values[i] = *ms;
  }
  return values;
}

std::optional<std::string> column_summary(std::size_t position, std::string_view name,
                                          std::span<const FrameSample> samples) {
  std::vector<double> values;
  for (const FrameSample& sample : samples) {
    if (auto value = frame_row(sample)[position]) values.push_back(*value);
  }
  const auto stats = bench_stats(values);
  if (!stats) return std::nullopt;
  return fmt::format("bench pass={} n={} p50={:.2f} p95={:.2f} max={:.2f}", name, values.size(), stats->p50_ms,
                     stats->p95_ms, stats->max_ms);
}

std::string summary_line(std::uint64_t frames, std::uint32_t width, std::uint32_t height, const BenchStats& stats) {
  return fmt::format("\rbench frames={} size={}x{} mean_ms={:.2f} p50_ms={:.2f} p95_ms={:.2f} max_ms={:.2f}", frames,
                     width, height, stats.mean_ms, stats.p50_ms, stats.p95_ms, stats.max_ms);
}

std::string csv_cell(std::optional<double> value) { return value ? fmt::format("{:.3f}", *value) : std::string(); }

std::string bench_csv(std::span<const FrameSample> samples) {
  std::string csv = fmt::format("frame,{}\n", fmt::join(bench_columns(), ","));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    fmt::format_to(std::back_inserter(csv), "{}", i);
    for (const auto& value : frame_row(samples[i])) {
      csv += ',';
      csv += csv_cell(value);
    }
    csv += '\n';
  }
  return csv;
}

// "out/a.png" becomes "out/a.csv", and a path with no extension gains one. The change is made on a
// copy because replace_extension edits in place.
std::filesystem::path csv_path(const std::filesystem::path& output) {
  return std::filesystem::path(output).replace_extension("csv");
}

}  // namespace renderer
