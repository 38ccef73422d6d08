// Where subjects' point clouds come from, the stamp-checked cache of clouds
// and morphs with its refresh loop and swap thread, the morph frames, and
// the swap queue with its bar-line timing.
#include <gtest/gtest.h>

#include <filesystem>

#include "point_models.hpp"
#include "render/detail/subjects.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = core::scene;
namespace subjects = render::subjects;

// These cases follow a swap from the choice of a points file, through the cache that reads clouds
// and pairs them into morphs, to the swapper that decides when a subject changes. The file cases
// write small clouds into a temporary folder and look at paths, cached objects, log text or what a
// thread sends. The swapper cases need no files: they ask with numbered requests, start the queued
// swap at a beat and then tick it forward. Their calls depend on order, since asking, starting and
// ticking all change the swapper.
sc::Subject subject(std::string id, std::string src, std::string points = "") {
  sc::Subject s;
  s.id = std::move(id);
  s.src = std::move(src);
  s.points = std::move(points);
  return s;
}

// The test framework builds a new fixture for each test, so files written by one case are not met
// by another.
class SubjectFiles : public testing::Test {
 protected:
  test_support::TempDir dir;
  fs::path at(std::string_view name) const { return dir.path() / name; }
};

TEST_F(SubjectFiles, ExplicitPointsThenTheModelsPointsFileThenTheModel) {
  fs::create_directories(at("models"));
  point_models::write_text(at("models/a.glb"), "x");
  // With no points file beside it the model itself is the source; once the next line writes one,
  // the same call gives that file instead.
  EXPECT_EQ(subjects::points_file(dir.path(), "models/a.glb", ""), at("models/a.glb"));
  point_models::write_bin(at("models/a.glb.points.bin"), {{0, 0, 0}});
  EXPECT_EQ(subjects::points_file(dir.path(), "models/a.glb", ""), at("models/a.glb.points.bin"));
  // "p.json" is never written: an explicit name wins without the file having to exist.
  EXPECT_EQ(subjects::points_file(dir.path(), "models/a.glb", "p.json"), at("p.json"));
}

TEST_F(SubjectFiles, BaseNamesMeanTheModelInTheSlot) {
  sc::Scene scene;
  sc::Model head;
  head.src = "head.glb";
  scene.elements.push_back(head);
  // Two subjects share the id "cat" so that the lookup has to choose between them.
  scene.subjects = {subject("cat", "cat.glb", "cat.json"), subject("cat", "second.glb")};
  for (const char* name : {"back", "base", "face"}) EXPECT_EQ(subjects::subject_points(scene, dir.path(), name), at("head.glb")) << name;
  EXPECT_EQ(subjects::subject_points(scene, dir.path(), "cat"), at("cat.json")) << "the first subject of that id";
  EXPECT_EQ(subjects::subject_points(scene, dir.path(), "dog"), std::nullopt);
  EXPECT_EQ(subjects::subject_points(sc::Scene{}, dir.path(), "back"), std::nullopt) << "no slot";
  // The explicit file is still named, but its path climbs out of the folder, so the answer is
  // nothing and not the model's own file.
  scene.subjects[0].points = "../outside.json";
  EXPECT_EQ(subjects::subject_points(scene, dir.path(), "cat"), std::nullopt) << "a file outside the scene's folder";
}

TEST(SwapMorphBuild, HalfTheWidthAgainstTheHeight) {
  // The extent is the larger of half the width and the full height: 4 x 2 gives max(2, 2) = 2 and
  // 6 x 2 gives max(3, 2) = 3. A cloud without size gets 1e-6, which keeps the reciprocal in the
  // frame's last element finite.
  struct Row {
    float width, height, extent;
  } rows[] = {{4, 2, 2}, {6, 2, 3}, {0, 0, 1e-6f}};
  for (const Row& row : rows) {
    const render::intro::PointList cloud{{1, 1, 5}, {1 + row.width, 1 + row.height, -5}};
    const subjects::SwapMorph m = subjects::build(cloud, cloud, 2);
    EXPECT_EQ(m.from_frame, (std::array{1 + row.width / 2, 1 + row.height / 2, 0.0f, 1 / row.extent})) << row.width;
    EXPECT_EQ(m.to_frame, m.from_frame);
  }
  // Starts stay normalised; ends go back to the second cloud's coordinates.
  const render::intro::PointList from{{-1, -1, 0}, {1, 1, 0}}, to{{10, 10, 0}, {12, 14, 0}};
  // The first cloud is 2 x 2, so its extent is 2 and its corners at -1 and 1 become -0.5 and 0.5.
  // Either end corner is accepted, as the test does not fix which start is paired with which end.
  const subjects::SwapMorph m = subjects::build(from, to, 2);
  ASSERT_EQ(m.points.size(), 2u);
  for (const render::classic::MorphPt& p : m.points) {
    EXPECT_EQ(std::abs(p.a[0]), 0.5f);
    EXPECT_TRUE(p.b[0] == 10 || p.b[0] == 12) << p.b[0];
    EXPECT_TRUE(p.b[1] == 10 || p.b[1] == 14) << p.b[1];
  }
  // No points come back although 8 were asked for, and the last element is 1, not the reciprocal
  // of the tiny extent above.
  const subjects::SwapMorph empty = subjects::build({}, {}, 8);
  EXPECT_TRUE(empty.points.empty());
  EXPECT_EQ(empty.from_frame, (std::array<float, 4>{0, 0, 0, 1}));
}

TEST_F(SubjectFiles, TheCacheRereadsATouchedFileAndRebuildsItsMorphs) {
  subjects::PointCache cache;
  point_models::write_bin(at("a.bin"), {{0, 0, 0}, {1, 1, 1}});
  point_models::write_text(at("b.json"), "[2, 2, 2, 3, 3, 3]");
  const auto a = cache.get(at("a.bin"), 8);
  ASSERT_TRUE(a) << a.error();
  // The results are handles to clouds, so equality here means the same cached object and not
  // merely equal points.
  EXPECT_EQ(*cache.get(dir.path().string() + "//a.bin", 8), *a) << "one file, one read, paths compared by component";
  const auto ab = cache.morph(at("a.bin"), at("b.json"));
  const auto ba = cache.morph(at("b.json"), at("a.bin"));
  ASSERT_TRUE(ab && ba);
  EXPECT_NE(*ab, *ba) << "each direction is its own entry";
  EXPECT_EQ(*cache.morph(at("a.bin"), at("b.json")), *ab);
  EXPECT_EQ((*ab)->points.size(), 8192u);

  // The third point changes the file's length as well as its contents.
  point_models::write_bin(at("a.bin"), {{0, 0, 0}, {1, 1, 1}, {5, 5, 5}});
  const auto reread = cache.get(at("a.bin"), 8);
  ASSERT_TRUE(reread);
  EXPECT_NE(*reread, *a);
  // Three points come back with 8 asked for, so a short cloud is not padded.
  EXPECT_EQ((*reread)->size(), 3u);
  // Only the file at the far end of this morph has changed, and that alone must be enough to
  // rebuild it.
  const auto rebuilt = cache.morph(at("b.json"), at("a.bin"));
  ASSERT_TRUE(rebuilt);
  EXPECT_NE(*rebuilt, *ba);
  EXPECT_EQ(cache.morph(at("a.bin"), at("gone.json")).error(),
            fmt::format("{}: No such file or directory", at("gone.json").string()));
}

TEST_F(SubjectFiles, TheRefreshLoopPrintsEachFailureAndGoesOn) {
  subjects::PointCache cache;
  point_models::write_bin(at("base.bin"), {{0, 0, 0}, {1, 2, 0}});
  point_models::write_text(at("bad.json"), R"({"no": []})");
  point_models::write_bin(at("good.bin"), {{3, 3, 3}, {4, 4, 4}});
  test_support::capture_log();
  // The bad pair comes first, so the good one is reached only if the loop survives a failure.
  const std::vector<std::pair<fs::path, fs::path>> pairs{{at("base.bin"), at("bad.json")},
                                                        {at("base.bin"), at("good.bin")}};
  subjects::refresh_pairs(cache, pairs);
  const std::string failure = fmt::format("swap points: {}: points: expected an array\n", at("bad.json").string());
  // A pair has a morph in each direction and both need bad.json, so one bad pair prints its line
  // twice.
  EXPECT_EQ(test_support::captured_log(), failure + failure);
  EXPECT_TRUE(cache.morph(at("good.bin"), at("base.bin")));
}

TEST_F(SubjectFiles, ASwapThreadSendsOneCopyAndEnds) {
  auto cache = subjects::make_point_cache();
  point_models::write_bin(at("a.bin"), {{0, 0, 0}, {1, 1, 1}});
  point_models::write_bin(at("b.bin"), {{4, 0, 0}, {6, 2, 0}});
  base::ThreadKeeper threads;
  const auto channel = subjects::spawn_points(threads, cache, at("a.bin"), at("b.bin"));
  const auto failing = subjects::spawn_points(threads, cache, at("a.bin"), at("gone.bin"));
  // There are two layers to check: whether anything arrived on the channel, and whether what
  // arrived is a morph or an error.
  const auto sent = channel->recv();
  ASSERT_TRUE(sent && *sent);
  // The second cloud spans 4 to 6 and 0 to 2, so its centre is (5, 1) and its extent max(1, 2) =
  // 2, giving 0.5.
  EXPECT_EQ((*sent)->to_frame, (std::array<float, 4>{5, 1, 0, 0.5f}));
  EXPECT_EQ((*sent)->points.size(), 8192u);
  const auto failed = failing->recv();
  // A missing file arrives as an error value, so the receiver can tell a failure from a closed
  // channel.
  ASSERT_TRUE(failed && !*failed);
  threads.join_all();
  EXPECT_EQ(threads.unjoined(), 0u);
  EXPECT_FALSE(channel->recv()) << "one result, then closed";
}

std::vector<sc::Subject> cast() { return {subject("alt", "alt.glb"), subject("cat", "cat.glb")}; }
// The number tells a new request from the same one seen again; the name alone cannot.
subjects::SubjectRequest request(std::string name, std::uint64_t number) { return {std::move(name), number}; }

TEST(Swapper, BaseNamesAreAskedAsBack) {
  subjects::Swapper swapper;
  std::uint64_t number = 0;
  // A new swapper already counts as showing "back". The numbers rise so that none of these is
  // refused merely as a repeat.
  for (const char* name : {"back", "base", "face"}) EXPECT_FALSE(swapper.ask(cast(), request(name, ++number))) << name;
  swapper.current = "alt";
  EXPECT_EQ(swapper.ask(cast(), request("face", 9)), "back");
}

TEST(Swapper, ARepeatedRequestActsOnceAndOneDuringASwapIsLost) {
  subjects::Swapper swapper;
  EXPECT_EQ(swapper.ask(cast(), request("alt", 1)), "alt");
  // Empties the queue by hand, so the refusal below can only come from the number having been
  // seen.
  swapper.queued.reset();
  EXPECT_FALSE(swapper.ask(cast(), request("alt", 1))) << "the same request again";
  EXPECT_EQ(swapper.ask(cast(), request("alt", 2)), "alt");
  // One bar is four beats, so this swap spans beats 0 to 4. The ticks at beat 8 lie past its end,
  // and the loop repeats them until the swapper clears `active`.
  swapper.start(0.0f, 1.0f);
  EXPECT_FALSE(swapper.ask(cast(), request("cat", 3))) << "a swap is running";
  while (swapper.active) swapper.tick(8.0f);
  EXPECT_EQ(swapper.current, "alt");
  EXPECT_FALSE(swapper.queued) << "the lost request is not taken up afterwards";
  EXPECT_FALSE(swapper.ask(cast(), request("alt", 4))) << "already on stage";
  EXPECT_EQ(swapper.ask(cast(), request("cat", 5)), "cat");
}

TEST(Swapper, AnUnknownNameWarnsOnce) {
  subjects::Swapper swapper;
  test_support::capture_log();
  EXPECT_FALSE(swapper.ask(cast(), request("ghost", 1)));
  // A fresh number makes this a new request, yet the log holds one line: the warning is remembered
  // by name.
  EXPECT_FALSE(swapper.ask(cast(), request("ghost", 2)));
  EXPECT_EQ(test_support::captured_log(), "swap: no subject ghost in this scene, line ignored\n");
}

TEST(Swapper, StartsOnTheNextBarLineAndCrossesAtTheMidpoint) {
  subjects::Swapper swapper;
  ASSERT_TRUE(swapper.ask(cast(), request("alt", 1)));
  test_support::capture_log();
  // Beat 9.3 is rounded up to the next multiple of four, 12. Two bars last eight beats, so the
  // swap ends at 20.
  swapper.start(9.3f, 2.0f);
  EXPECT_EQ(test_support::captured_log(), "swap: to alt from beat 12.0 over 2.0 bars\n");
  // Progress is (beat - 12) / 8, so 15.9 gives 0.4875. The rows must run in order: crossing is
  // reported by one tick only, and the first tick at 20 ends the swap, so the second finds nothing
  // running.
  struct Row {
    float beat;
    subjects::TickState state;
    float progress;
  } rows[] = {{11.9f, subjects::TickState::NotRunning, 0.0f}, {12.0f, subjects::TickState::Running, 0.0f},
              {15.9f, subjects::TickState::Running, 0.4875f}, {16.0f, subjects::TickState::Crossing, 0.5f},
              {17.0f, subjects::TickState::Running, 0.625f},  {20.0f, subjects::TickState::Running, 1.0f},
              {20.0f, subjects::TickState::NotRunning, 0.0f}};
  for (const Row& row : rows) {
    const subjects::Tick tick = swapper.tick(row.beat);
    EXPECT_EQ(tick.state, row.state) << row.beat;
    EXPECT_NEAR(tick.progress, row.progress, 1e-6f) << row.beat;
  }
  EXPECT_EQ(swapper.current, "alt");

  ASSERT_TRUE(swapper.ask(cast(), request("cat", 2)));
  // Beat 8 is already a multiple of four, so the swap starts there and does not wait for 12.
  swapper.start(8.0f, 1.0f);
  ASSERT_TRUE(swapper.active);
  EXPECT_EQ(swapper.active->start, 8.0f) << "on the bar line itself";
}

}  // namespace
