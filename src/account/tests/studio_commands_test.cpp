// The clip studio's and library's commands against the fake web service:
// signed out, the checks before sending, the generation's wake-up of the job
// watcher, the library's two views, the sound clips and the battles set-up.
#include <gtest/gtest.h>

#include <fstream>

#include "account/studio_commands.hpp"
#include "api/no_key.hpp"
#include "api/signed_out.hpp"
#include "account/testing/fixture.hpp"

namespace account::testing {
namespace {

namespace fs = std::filesystem;
using Outcome = std::expected<json::Value, api::ApiError>;

constexpr const char* kJobs = "/app/studio/v1/jobs";
constexpr const char* kTryAgain = "Something went wrong. Please try again.";

// Turns either outcome into one text, so that a test can compare a result or an error with the
// same line. A success is written as JSON, a failure as its debug text.
std::string shown(const Outcome& outcome) {
  return outcome ? json::to_text(*outcome) : outcome.error().debug_text();
}

class StudioCommandsTest : public AccountTest {
 protected:
  // Built anew for each command, so a test that has replaced the studio gets the new one from its
  // next call on.
  StudioContext studio_context() {
    return StudioContext{*studio, runtime.blocking_executor(), [this] { return clips_dir(); }};
  }
  // Only names the folder and does not create it. Tests that place files there create it first.
  std::expected<fs::path, api::ApiError> clips_dir() const { return dir.path() / "clips"; }

  void signed_in() { store->put("tok"); }
};

TEST_F(StudioCommandsTest, SignedOutEveryCommandButTheBattlesSetUpFailsAndNothingIsSent) {
  // A request left at its defaults passes the generation rules. These are checked before the
  // token, so otherwise bad_request would show up here instead of signed_out.
  api::GenerateRequest request;
  const std::string signed_out = api::signed_out().debug_text();
  EXPECT_EQ(shown(run(studio_generate(studio_context(), request))), signed_out);
  EXPECT_EQ(shown(run(studio_job(studio_context(), "j1"))), signed_out);
  EXPECT_EQ(shown(run(library_hide(studio_context(), "j1", "archive"))), signed_out);
  EXPECT_EQ(shown(run(my_sounds(studio_context()))), signed_out);
  EXPECT_EQ(shown(run(library_jobs(studio_context(), std::nullopt, std::nullopt))), signed_out);
  EXPECT_EQ(shown(run(studio_credits(studio_context()))), signed_out);
  // The battles set-up treats signed out as having no set-up: it succeeds with null where the
  // other commands fail.
  EXPECT_EQ(shown(run(battles_setup(studio_context()))), "null");
  EXPECT_TRUE(fake.seen().empty());
}

TEST_F(StudioCommandsTest, TheGenerationRulesComeBeforeTheToken) {
  api::GenerateRequest request;
  // Two things are wrong at once: this kind with nothing else filled in breaks a rule, and no
  // token is stored. The answer is bad_request, which shows that the rules are checked first.
  request.kind = "makeme";
  EXPECT_EQ(shown(run(studio_generate(studio_context(), request))),
            api::ApiError::local("bad_request", kTryAgain).debug_text());
  EXPECT_TRUE(fake.seen().empty());
}

TEST_F(StudioCommandsTest, AFailingTokenStoreFailsEveryCommandWithItsError) {
  studio = std::make_shared<library::Zovuzo>(service, std::make_shared<FailingStore>());
  const std::string failed = FailingStore().get().error().debug_text();
  // An empty store gives null for the battles set-up, but a store that fails must not look the
  // same, so its error is passed on.
  EXPECT_EQ(shown(run(battles_setup(studio_context()))), failed);
  EXPECT_EQ(shown(run(studio_credits(studio_context()))), failed);
  EXPECT_TRUE(fake.seen().empty());
}

TEST_F(StudioCommandsTest, AGenerationWakesTheJobWatcherOnlyAfterASuccess) {
  signed_in();
  api::GenerateRequest request;
  request.kind = "clip";
  fake.route("api.zarnell.app", "/app/studio/v1/generate", reply(500));
  EXPECT_EQ(shown(run(studio_generate(studio_context(), request))),
            (api::ApiError{500, "server_error", kTryAgain, std::nullopt}.debug_text()));
  // A failed generation leaves no job to watch, so neither the flag nor the wake-up may be set.
  EXPECT_FALSE(studio->fresh_job.load());
  EXPECT_FALSE(studio->wake_up.take());

  fake.route("api.zarnell.app", "/app/studio/v1/generate", reply(200, R"({"status":"queued","id":"q1","creditType":"c"})"));
  // The answer is written anew, not copied: the service sent status first, and here id comes
  // first.
  EXPECT_EQ(shown(run(studio_generate(studio_context(), request))), R"({"id":"q1","status":"queued","creditType":"c"})");
  EXPECT_TRUE(studio->fresh_job.load());
  EXPECT_TRUE(studio->wake_up.take());
  // Fields that were not set are left out of the body, not sent as null.
  EXPECT_EQ(requests("/app/studio/v1/generate").back().body, R"({"kind":"clip"})");
}

TEST_F(StudioCommandsTest, HidingChecksTheActionAndTheIdAndRenamesAMissingEndpoint) {
  signed_in();
  struct Case {
    std::string name, id, action;
    int status;  // the service's answer; 0: nothing may be sent
    std::string body, result;
  };
  // The action is matched exactly, so the capital in Archive is refused. A slash in the id would
  // change the request's path, and 65 bytes is too long; both answer not_found without asking the
  // service. A 404 gets the new message only if its code is not_found, and it keeps its retryAfter
  // of 3. The restored row drops the unknown key and adds hiddenAt as null.
  const std::vector<Case> cases = {
      {"a capital action", "j1", "Archive", 0, "", api::ApiError::local("bad_request", kTryAgain).debug_text()},
      {"a slash in the id", "a/b", "delete", 0, "", api::ApiError::local("not_found", "Video not found.").debug_text()},
      {"an id of 65 bytes", std::string(65, 'j'), "delete", 0, "",
       api::ApiError::local("not_found", "Video not found.").debug_text()},
      {"404 not_found", "j1", "archive", 404, R"({"code":"not_found","error":"Nope","retryAfter":3})",
       api::ApiError{404, "not_found", "Archive and delete are not available yet.", 3}.debug_text()},
      {"404 of another code", "j1", "archive", 404, R"({"code":"gone","error":"Nope"})",
       api::ApiError{404, "gone", "Nope", std::nullopt}.debug_text()},
      {"restored", "j1", "restore", 200, R"({"id":"j1","hidden":null,"extra":1})",
       R"({"id":"j1","hidden":null,"hiddenAt":null})"},
  };
  for (const Case& c : cases) {
    const std::size_t before = fake.seen().size();
    fake.route("api.zarnell.app", std::string(kJobs) + "/" + c.id + "/" + c.action, reply(c.status, c.body));
    EXPECT_EQ(shown(run(library_hide(studio_context(), c.id, c.action))), c.result) << c.name;
    // All requests are counted, not only those to the expected path, so one sent to a wrongly
    // built address would be noticed too.
    EXPECT_EQ(fake.seen().size(), before + (c.status ? 1 : 0)) << c.name;
  }
}

// Covers the odd marks as well: a sample that is marked deleted, and a mark, later, that is
// neither archived nor deleted.
constexpr const char* kPage =
    R"({"items":[{"id":"sample","status":"ready","sample":true,"hidden":"deleted"},)"
    R"({"id":"archived","status":"ready","hidden":"archived"},{"id":"deleted","status":"ready","hidden":"deleted"},)"
    R"({"id":"plain","status":"ready"},{"id":"other","status":"ready","hidden":"later"}],"nextCursor":"9"})";

// Lists the ids in page order. A failed page becomes a list with the error's text as its one
// entry, so the comparison prints the error.
std::vector<std::string> ids_of(const Outcome& page) {
  std::vector<std::string> ids;
  if (!page) return {page.error().debug_text()};
  for (const json::Value& clip : *page->if_object()->find("items")->if_array())
    ids.push_back(*clip.if_object()->find("id")->if_string());
  return ids;
}

TEST_F(StudioCommandsTest, TheLibraryShowsSamplesAndUnmarkedJobsOrOnlyThePutAwayOnes) {
  signed_in();
  fake.route("api.zarnell.app", kJobs, reply(200, kPage));
  // The service answers both calls with the same page, so the choice is made on this side. The
  // sample is shown despite its mark, and the unknown mark later counts as none.
  EXPECT_EQ(ids_of(run(library_jobs(studio_context(), "12", std::nullopt))),
            (std::vector<std::string>{"sample", "plain", "other"}));
  EXPECT_EQ(ids_of(run(library_jobs(studio_context(), std::nullopt, true))),
            (std::vector<std::string>{"archived", "deleted"}));
  const auto seen = requests(kJobs);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, std::string(kJobs) + "?limit=50&cursor=12");
  EXPECT_EQ(seen[1].target, std::string(kJobs) + "?limit=50&view=hidden");
}

TEST_F(StudioCommandsTest, LibraryClipsCarryTheirCachedFilesAndTheCursor) {
  signed_in();
  fs::create_directories(*clips_dir());
  // A file named after the clip's id is what makes the clip count as cached; it comes back as
  // localPath. The temporary stream closes at the end of the statement, so the content is on disk
  // before the command runs.
  std::ofstream(*clips_dir() / "plain.mp4") << "clip";
  fake.route("api.zarnell.app", kJobs,
             reply(200, R"({"items":[{"id":"plain","status":"ready","stillUrl":"https://media.zarnell.app/p.webp"}],"nextCursor":null})"));
  fake.route("media.zarnell.app", "/p.webp", reply(200, "poster"));
  const std::string folder = clips_dir()->string();
  // Passing false for the hidden view is accepted like leaving it out. The poster is fetched
  // during the call and kept as plain.still.webp, next to the clip.
  EXPECT_EQ(shown(run(library_jobs(studio_context(), std::nullopt, false))),
            R"({"items":[{"id":"plain","status":"ready","style":"","createdAt":0,"creditType":"","sample":false,"sound":false,)"
            R"("stillUrl":"https://media.zarnell.app/p.webp","localPath":")" + folder + R"(/plain.mp4","posterPath":")" +
                folder + R"(/plain.still.webp"}],"nextCursor":null})");
}

// Creates files whose age falls with their number: of 52 files, old-0 is 52 hours old and old-51
// is one hour old.
void sound_files(const fs::path& folder, const std::string& extension, int count) {
  fs::create_directories(folder);
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < count; ++i) {
    const fs::path file = folder / ("old-" + std::to_string(i) + "." + extension);
    std::ofstream(file) << "s";
    // Files written in a quick loop would have almost the same time, so the ages are set by hand
    // to make the order of trimming certain.
    fs::last_write_time(file, now - std::chrono::hours(count - i));
  }
}

// The extension is given with its dot here, as path::extension() returns it, while sound_files
// takes it without.
std::size_t files_ending(const fs::path& folder, const std::string& extension) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().extension() == extension;
  return count;
}

TEST_F(StudioCommandsTest, WithoutSoundJobsTheSoundsAreEmptyAndTheCacheIsStillTrimmed) {
  signed_in();
  sound_files(*clips_dir(), "mp3", 52);
  sound_files(*clips_dir(), "m4a", 3);
  fake.route("api.zarnell.app", kJobs, reply(200, R"({"items":[{"id":"v","status":"ready","sound":false}]})"));
  EXPECT_EQ(shown(run(my_sounds(studio_context()))), "[]");
  EXPECT_EQ(requests(kJobs).back().target, std::string(kJobs) + "?limit=50&view=sounds");
  // Of the 52 files the two oldest, old-0 and old-1, are removed, so old-2 is the oldest one left.
  // The limit counts each extension by itself: 50 mp3 and 3 m4a files remain, 53 together.
  EXPECT_EQ(files_ending(*clips_dir(), ".mp3"), 50u);
  EXPECT_FALSE(fs::exists(*clips_dir() / "old-0.mp3"));
  EXPECT_TRUE(fs::exists(*clips_dir() / "old-2.mp3"));
  EXPECT_EQ(files_ending(*clips_dir(), ".m4a"), 3u);
}

TEST_F(StudioCommandsTest, ASoundSlowerThanItsLimitIsLeftOut) {
  signed_in();
  fake.route("api.zarnell.app", kJobs,
             reply(200, R"({"items":[{"id":"slow","status":"ready","sound":true,"resultUrl":"https://media.zarnell.app/slow.mp3"},)"
                        R"({"id":"fast","status":"ready","sound":true,"resultUrl":"https://media.zarnell.app/fast.m4a"}]})"));
  fake.route("media.zarnell.app", "/slow.mp3", [this](const httplib::Request&, httplib::Response& response) {
    fake.hold();
    response.set_content("late", "audio/mpeg");
  });
  fake.route("media.zarnell.app", "/fast.m4a", reply(200, "sound"));
  // The limit is shortened to one second. The slow sound misses it, but the call still succeeds
  // with the other one.
  const Outcome sounds = run(my_sounds(studio_context(), 1s));
  // Released before the first ASSERT, because a failed ASSERT leaves the test at once and the
  // handler would stay held.
  fake.release();
  ASSERT_TRUE(sounds) << shown(sounds);
  ASSERT_EQ(sounds->if_array()->size(), 1u);
  const json::Object& clip = *sounds->if_array()->front().if_object();
  EXPECT_EQ(*clip.find("id")->if_string(), "fast");
  EXPECT_EQ(*clip.find("localPath")->if_string(), (*clips_dir() / "fast.m4a").string());
  EXPECT_TRUE(clip.find("posterPath")->is_null());
  // The sound that was given up leaves no file that a later call could take for a cached one.
  EXPECT_FALSE(fs::exists(*clips_dir() / "slow.mp3"));
}

TEST_F(StudioCommandsTest, TheBattlesSetUpMustBeAnObject) {
  signed_in();
  // The object is passed through with its keys in the service's order, z before a. Any other JSON,
  // null included, is bad_response, so the null answered when signed out cannot come from the
  // service.
  for (const auto& [body, result] : std::vector<std::pair<std::string, std::string>>{
           {R"({"z":1,"a":[2]})", R"({"z":1,"a":[2]})"},
           {"[1]", api::bad_response().debug_text()},
           {"null", api::bad_response().debug_text()},
           {"", api::bad_response().debug_text()}}) {
    fake.route("api.zarnell.app", "/app/studio/v1/battles/setup", reply(200, body));
    EXPECT_EQ(shown(run(battles_setup(studio_context()))), result) << body;
  }
}

TEST_F(StudioCommandsTest, JobAndCreditsAreWrittenWithTheirKeys) {
  signed_in();
  fake.route("api.zarnell.app", "/app/studio/v1/jobs/j1", reply(200, R"({"status":"ready","id":"j1","noKey":true})"));
  fake.route("api.zarnell.app", "/app/studio/v1/credits", reply(200, R"({"webuild":1,"youbuild":2})"));
  EXPECT_EQ(shown(run(studio_job(studio_context(), "j1"))),
            R"({"id":"j1","status":"ready","style":"","createdAt":0,"creditType":"","sample":false,"sound":false,"noKey":true})");
  // Reading a job with noKey also notes it in the studio's list, under the file name j1.mp4.
  EXPECT_TRUE(studio->api.no_keys()->contains("j1.mp4"));
  // The keys are written in a fixed order whatever the service sent, and the missing
  // welcomeRemaining becomes 0.
  EXPECT_EQ(shown(run(studio_credits(studio_context()))), R"({"youbuild":2,"webuild":1,"welcomeRemaining":0})");
}

}  // namespace
}  // namespace account::testing
