// The camera check's arithmetic on two reader samples.
#include "tls/seen.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tls::flow {
namespace {

// `expected` holds the reader count, the frame gain and the picture comparison, which stays null
// in every row.
struct Case {
  const char* what;
  std::vector<ReaderSample> before;
  std::vector<ReaderSample> after;
  Seen expected;
};

class SeenCase : public ::testing::TestWithParam<Case> {};

TEST_P(SeenCase, CountsReadersAndTheFramesTheyTook) {
  const Case& c = GetParam();
  EXPECT_EQ(seen(c.before, c.after), c.expected) << c.what;
}

// The reader count comes from the second sample alone, so a reader that left counts for nothing.
// Samples are paired by id: with 7 going from 100 to 110 and 9 newly there at 500, the gain is 10
// + 500 = 510. A falling count adds 0 rather than a negative number. In the last row reader 7 adds
// 0 and the sample without an id brings its whole 130.
INSTANTIATE_TEST_SUITE_P(
    Samples, SeenCase,
    ::testing::Values(
        Case{"no readers", {}, {}, Seen{0, 0, std::nullopt}},
        Case{"the reader left", {{std::nullopt, 1000}}, {}, Seen{0, 0, std::nullopt}},
        Case{"one reader without an id", {{std::nullopt, 1000}}, {{std::nullopt, 1030}}, Seen{1, 30, std::nullopt}},
        Case{"the count went down", {{std::nullopt, 1000}}, {{std::nullopt, 40}}, Seen{1, 0, std::nullopt}},
        Case{"a reader that came during the second", {}, {{std::nullopt, 25}}, Seen{1, 25, std::nullopt}},
        Case{"ids: the same reader", {{7, 100}}, {{7, 160}}, Seen{1, 60, std::nullopt}},
        Case{"ids: a new reader brings its whole count", {{7, 100}}, {{7, 110}, {9, 500}}, Seen{2, 510, std::nullopt}},
        Case{"ids: a lower count adds nothing", {{7, 100}, {9, 50}}, {{7, 90}, {9, 55}}, Seen{2, 5, std::nullopt}},
        Case{"ids: a sample without an id matches nothing", {{std::nullopt, 100}, {7, 100}},
             {{7, 100}, {std::nullopt, 130}}, Seen{2, 130, std::nullopt}}));

}  // namespace
}  // namespace tls::flow
