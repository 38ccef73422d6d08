/*
 * Checks the set of job ids whose clips play unkeyed. Jobs are noted with their two flags, and a
 * clip is then looked up by the stem of its file name. The set is reached through an Api client,
 * whose copies share it.
 */
#include <gtest/gtest.h>

#include "api/api.hpp"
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
  NoKeys keys;
  keys.note(job("job-1", true, false));
  keys.note(job("caf\xC3\xA9", false, true));  // a background clip plays unkeyed too
  keys.note(job("job-2", false, false));
  EXPECT_TRUE(keys.contains("/data/clips/job-1.mp4"));
  EXPECT_TRUE(keys.contains("job-1"));
  EXPECT_TRUE(keys.contains("/data/clips/caf\xC3\xA9.mp4"));
  EXPECT_FALSE(keys.contains("/data/clips/job-1.sound.mp4"));  // the stem is "job-1.sound"
  EXPECT_FALSE(keys.contains("/data/clips/job-2.mp4"));
  EXPECT_FALSE(keys.contains("/data/clips/.mp4x/"));        // no stem
  EXPECT_FALSE(keys.contains("/data/clips/job-\xFF.mp4"));  // not valid text
  // Empties the set, so even job-1, found above, is gone.
  keys.forget();
  EXPECT_FALSE(keys.contains("/data/clips/job-1.mp4"));
}

TEST(NoKey, AJobWithoutEitherFlagLeavesTheSet) {
  NoKeys keys;
  keys.note(job("job-3", true, false));
  keys.note(job("job-3.part", true, false));
  EXPECT_TRUE(keys.contains("/data/clips/job-3.mp4"));
  EXPECT_TRUE(keys.contains("/data/clips/job-3.part.mp4"));  // two extensions: the name without the last
  // Noting the same id again replaces its earlier state: with both flags off it is taken out of
  // the set.
  keys.note(job("job-3", false, false));
  EXPECT_FALSE(keys.contains("/data/clips/job-3.mp4"));
  keys.forget();
}

TEST(NoKey, EveryCopyOfAClientSharesItsSetAndAnotherClientHasItsOwn) {
  const Api client("https://api.example");
  const Api copy = client;  // as the commands and their tasks take it
  // The same address as the first client, yet a separate set: sharing comes from copying a client,
  // not from its address.
  const Api other("https://api.example");
  client.no_keys()->note(job("job-4", true, false));
  EXPECT_TRUE(copy.no_keys()->contains("/data/clips/job-4.mp4"));
  EXPECT_FALSE(other.no_keys()->contains("/data/clips/job-4.mp4"));
}

}  // namespace
}  // namespace api
