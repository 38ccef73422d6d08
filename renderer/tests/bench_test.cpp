// The bench's statistics, summary lines and CSV table.
#include <gtest/gtest.h>

#include <numeric>

#include "renderer/bench.hpp"

namespace renderer {
namespace {

// Percentiles take the value at rank p * n, rounded up, without interpolating: for 20 values that
// is rank 10 for the median and rank 19 for p95. An interpolated median would be 10.5, like the
// mean. The reversed input proves that the list gets sorted.
TEST(BenchStats, PercentilesAreValuesOfTheList) {
  std::vector<double> twenty(20);
  std::iota(twenty.begin(), twenty.end(), 1.0);  // 1 .. 20, given out of order
  std::reverse(twenty.begin(), twenty.end());
  const auto stats = bench_stats(twenty);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->p50_ms, 10.0);  // the 10th smallest
  EXPECT_EQ(stats->p95_ms, 19.0);  // the 19th smallest
  EXPECT_EQ(stats->max_ms, 20.0);
  EXPECT_EQ(stats->mean_ms, 10.5);

  const auto one = bench_stats(std::vector<double>{7.25});
  ASSERT_TRUE(one);
  EXPECT_EQ(one->mean_ms, 7.25);
  EXPECT_EQ(one->p50_ms, 7.25);
  EXPECT_EQ(one->p95_ms, 7.25);
  EXPECT_EQ(one->max_ms, 7.25);

  // No samples means no statistics, rather than zeros.
  EXPECT_FALSE(bench_stats({}));
}

// Columns 2 to 15 hold the GPU passes and 17 to 33 the CPU spans, with the GPU frame total between
// them. The indices in the tests below rely on this order.
TEST(BenchColumns, ThirtyFourNamesFromThePassAndSpanLists) {
  const auto& columns = bench_columns();
  EXPECT_EQ(columns[0], "cpu_ms");
  EXPECT_EQ(columns[1], "wait_ms");
  EXPECT_EQ(columns[2], "shadow_ms");
  EXPECT_EQ(columns[15], "inner_ms");
  EXPECT_EQ(columns[16], "gpu_frame_ms");
  EXPECT_EQ(columns[17], "cpu_prep_ms");
  EXPECT_EQ(columns[33], "cpu_submit_ms");
}

FrameSample sample(double cpu, double wait, std::optional<double> gpu_total = std::nullopt) {
  FrameSample s;
  s.cpu_ms = cpu;
  s.wait_ms = wait;
  s.gpu_frame_ms = gpu_total;
  // Pass 1 appears as column 3, after the two CPU columns and pass 0. The other passes stay
  // absent.
  if (gpu_total) s.pass_ms[1] = *gpu_total / 2;  // geometry
  return s;
}

// Absent values are left out of n instead of counting as zero. The four CPU times sort to 1, 1.5,
// 2, 3, so p50 is the 2nd and p95, at rank 3.8 rounded up, the 4th. A column without any value
// gives no line.
TEST(ColumnSummary, CountsOnlyTheFramesWithAValue) {
  const std::vector<FrameSample> samples = {sample(1, 2), sample(3, 4, 5.0), sample(1.5, 2.5), sample(2, 2, 7.0)};
  EXPECT_EQ(column_summary(0, "cpu_ms", samples), "bench pass=cpu_ms n=4 p50=1.50 p95=3.00 max=3.00");
  EXPECT_EQ(column_summary(16, "gpu_frame_ms", samples), "bench pass=gpu_frame_ms n=2 p50=5.00 p95=7.00 max=7.00");
  EXPECT_EQ(column_summary(3, "geometry_ms", samples), "bench pass=geometry_ms n=2 p50=2.50 p95=3.50 max=3.50");
  EXPECT_EQ(column_summary(2, "shadow_ms", samples), std::nullopt);
}

TEST(BenchCsv, HeaderAndRowsWithEmptyCellsForAbsentValues) {
  const std::vector<FrameSample> samples = {sample(1.23456, 0.5), sample(2, 0.0004, 3.0)};
  const std::string csv = bench_csv(samples);
  const auto header_end = csv.find('\n');
  EXPECT_EQ(csv.substr(0, 25), "frame,cpu_ms,wait_ms,shad");
  EXPECT_TRUE(csv.substr(0, header_end).ends_with(",cpu_encode_ms,cpu_submit_ms"));
  EXPECT_EQ(csv.substr(header_end + 1),
            "0,1.235,0.500" + std::string(32, ',') + "\n" +
            "1,2.000,0.000,,1.500,,,,,,,,,,,,,3.000" + std::string(17, ',') + "\n");
  EXPECT_EQ(csv_cell(std::nullopt), "");
  EXPECT_EQ(csv_cell(0.0005), "0.001");
}

// Only a dot in the last path component starts an extension, so the one in "dir.d" is left alone.
TEST(BenchCsv, TheTableSitsBesideThePicture) {
  struct Case {
    const char* out;
    const char* csv;
  };
  for (const Case& c : {Case{"out.png", "out.csv"}, Case{"a.b.png", "a.b.csv"}, Case{"shot", "shot.csv"},
                        Case{"dir.d/shot", "dir.d/shot.csv"}, Case{"/tmp/x.csv", "/tmp/x.csv"}}) {
    EXPECT_EQ(csv_path(c.out), c.csv) << c.out;
  }
}

TEST(BenchSummary, TwoDecimalsAfterACarriageReturn) {
  // 1.005 has no exact double; the stored value lies just below it and so prints as 1.00.
  EXPECT_EQ(summary_line(3, 1920, 1080, BenchStats{1.005, 2.0, 3.456, 10}),
            "\rbench frames=3 size=1920x1080 mean_ms=1.00 p50_ms=2.00 p95_ms=3.46 max_ms=10.00");
}

}  // namespace
}  // namespace renderer
