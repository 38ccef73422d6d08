#pragma once
// The headless bench's measurements: one sample per frame, their statistics,
// the per-column summary lines and the CSV table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "render/frame_timing.hpp"

namespace renderer {

inline constexpr std::size_t kBenchColumnCount = 2 + gpu::kMaxTimedPasses + 1 + render::perf::kSpanCount;

struct FrameSample {
  // The GPU total and passes of the newest pass timing that became available
  // during this frame, in `render::kPassNames` order.
  std::optional<double> gpu_frame_ms;
  std::array<std::optional<double>, gpu::kMaxTimedPasses> pass_ms{};
  // This frame's CPU spans, in `render::perf::kSpanNames` order.
  std::array<std::optional<double>, render::perf::kSpanCount> span_ms{};
  double cpu_ms = 0;   // the frame call
  double wait_ms = 0;  // from its return until the GPU finished
};

struct BenchStats {
  double mean_ms = 0;
  double p50_ms = 0;
  double p95_ms = 0;
  double max_ms = 0;
};

// Nothing for an empty list; percentiles are values of the list, never interpolated.
std::optional<BenchStats> bench_stats(std::span<const double> values);

// "cpu_ms", "wait_ms", a "{}_ms" per pass, "gpu_frame_ms", a "cpu_{}_ms" per span.
const std::array<std::string, kBenchColumnCount>& bench_columns();
// A sample's values in column order.
std::array<std::optional<double>, kBenchColumnCount> frame_row(const FrameSample& sample);
// The record's milliseconds per pass; all absent without a record.
std::array<std::optional<double>, gpu::kMaxTimedPasses> pass_values(const gpu::PassMs* record);

// The line of the column at `position` over the samples that have a value
// there; nothing when none has.
std::optional<std::string> column_summary(std::size_t position, std::string_view name,
                                          std::span<const FrameSample> samples);
// The bench's summary line, with its leading carriage return.
std::string summary_line(std::uint64_t frames, std::uint32_t width, std::uint32_t height, const BenchStats& stats);

// Three decimals, or empty for an absent value.
std::string csv_cell(std::optional<double> value);
// The header and one row per sample.
std::string bench_csv(std::span<const FrameSample> samples);
// The output path with its extension replaced by (or added as) "csv".
std::filesystem::path csv_path(const std::filesystem::path& output);

}  // namespace renderer
