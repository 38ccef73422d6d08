#pragma once
// A test program's private cache folders (`PrivateCaches`) for the whole run:
// `::testing::AddGlobalTestEnvironment(new gpu::testing::PrivateCachesEnvironment)`
// at namespace scope sets them up before any test runs, while the process has
// no other thread to read the environment.
#include <gtest/gtest.h>

#include <optional>

#include "gpu/testing/private_caches.hpp"

namespace gpu::testing {

class PrivateCachesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { caches_.emplace(); }
  void TearDown() override { caches_.reset(); }

 private:
  std::optional<PrivateCaches> caches_;
};

}  // namespace gpu::testing
