#pragma once
// Reading the golden tables in tests/data: a file holds cases, each a
// "case <name> ..." line followed by its lines of words.
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "test_support/test_data.hpp"

namespace core_test {

// The lines of a table in tests/data after its "case <name>" line.
inline std::vector<std::string> case_lines(const std::string& file, const std::string& name) {
  std::ifstream in(test_support::test_data() / file);
  EXPECT_TRUE(in) << file;
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("case "))
      inside = line.starts_with("case " + name + " ");
    else if (inside)
      lines.push_back(line);
  }
  EXPECT_FALSE(lines.empty()) << name;
  return lines;
}

// The words of a line of a table.
inline std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

template <typename T>
T number(const std::string& word, int base = 10) {
  T value{};
  if constexpr (std::is_floating_point_v<T>) {
    std::from_chars(word.data(), word.data() + word.size(), value);
  } else {
    std::from_chars(word.data(), word.data() + word.size(), value, base);
  }
  return value;
}

}  // namespace core_test
