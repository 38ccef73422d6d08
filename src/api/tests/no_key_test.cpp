#include <gtest/gtest.h>

#include "api/no_key.hpp"

namespace api {
namespace {

TEST(NoKey, FindsTheClipsJobIdByItsFileStemOnly) {
  set_no_key_jobs({"job-1", "caf\xC3\xA9"});
  EXPECT_TRUE(no_key("/data/clips/job-1.mp4"));
  EXPECT_TRUE(no_key("job-1"));
  EXPECT_TRUE(no_key("/data/clips/caf\xC3\xA9.mp4"));
  EXPECT_FALSE(no_key("/data/clips/job-2.mp4"));
  EXPECT_FALSE(no_key("/data/clips/.mp4x/"));     // no stem
  EXPECT_FALSE(no_key("/data/clips/job-\xFF.mp4"));  // not valid text
  set_no_key_jobs({});
  EXPECT_FALSE(no_key("/data/clips/job-1.mp4"));
}

}  // namespace
}  // namespace api
