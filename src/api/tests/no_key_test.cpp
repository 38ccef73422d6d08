#include <gtest/gtest.h>

#include "api/no_key.hpp"

namespace api {
namespace {

Job job(std::string id, bool no_key, bool background) {
  Job made;
  made.id = std::move(id);
  made.noKey = no_key;
  made.background = background;
  return made;
}

TEST(NoKey, FindsTheClipsJobIdByItsFileStemOnly) {
  note_no_key(job("job-1", true, false));
  note_no_key(job("caf\xC3\xA9", false, true));  // a background clip plays unkeyed too
  note_no_key(job("job-2", false, false));
  EXPECT_TRUE(no_key("/data/clips/job-1.mp4"));
  EXPECT_TRUE(no_key("job-1"));
  EXPECT_TRUE(no_key("/data/clips/caf\xC3\xA9.mp4"));
  EXPECT_FALSE(no_key("/data/clips/job-1.sound.mp4"));  // the stem is "job-1.sound"
  EXPECT_FALSE(no_key("/data/clips/job-2.mp4"));
  EXPECT_FALSE(no_key("/data/clips/.mp4x/"));        // no stem
  EXPECT_FALSE(no_key("/data/clips/job-\xFF.mp4"));  // not valid text
  forget_no_key();
  EXPECT_FALSE(no_key("/data/clips/job-1.mp4"));
}

TEST(NoKey, AJobWithoutEitherFlagLeavesTheSet) {
  note_no_key(job("job-3", true, false));
  note_no_key(job("job-3.part", true, false));
  EXPECT_TRUE(no_key("/data/clips/job-3.mp4"));
  EXPECT_TRUE(no_key("/data/clips/job-3.part.mp4"));  // two extensions: the name without the last
  note_no_key(job("job-3", false, false));
  EXPECT_FALSE(no_key("/data/clips/job-3.mp4"));
  forget_no_key();
}

}  // namespace
}  // namespace api
