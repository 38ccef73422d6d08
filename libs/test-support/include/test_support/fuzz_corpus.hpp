#pragma once
// Replaying a fuzz target's committed corpus (its seeds and every input that
// once failed) through the target's check, so that its properties hold in
// every build. The corpus is the folder fuzz/<target> of the module's test
// data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

#include "test_support/test_data.hpp"

namespace test_support {

// Runs `check` on every input of the corpus, expecting "" (a property that
// held) for each, and the corpus not to be empty.
inline void replay_corpus(std::string_view target, const std::function<std::string(std::string_view)>& check) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test_data() / "fuzz" / target)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(check(bytes.str()), "") << entry.path();
    ++count;
  }
  EXPECT_GT(count, 0u) << "no corpus for " << target;
}

}  // namespace test_support
