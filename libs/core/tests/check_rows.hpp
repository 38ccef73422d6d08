#pragma once
// Tables of cases for the record checks that run after reading: a record
// changed from a starting value, and the message its check gives ("" when
// it passes).
#include <gtest/gtest.h>

#include <expected>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "test_support/float_specials.hpp"

namespace core_test {

// Fails every range a check tests as "inside".
using test_support::kNaN;

template <typename T>
struct CheckRow {
  std::string what;
  std::function<void(T&)> change;
  std::string want;  // empty: the check passes
};

// The message of a check's result, "" for a pass.
inline std::string outcome(const std::expected<void, std::string>& result) {
  return result ? std::string() : result.error();
}

template <typename T, typename Check>
void expect_checks(const T& start, const std::vector<CheckRow<T>>& rows, Check check) {
  for (const CheckRow<T>& row : rows) {
    T record = start;
    row.change(record);
    EXPECT_EQ(outcome(check(record)), row.want) << row.what;
  }
}

// The same with the record's own `validate`.
template <typename T>
void expect_checks(const T& start, const std::vector<CheckRow<T>>& rows) {
  expect_checks(start, rows, [](const T& record) { return record.validate(); });
}

}  // namespace core_test
