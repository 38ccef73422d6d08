/*
 * Checks the background worker that builds word meshes: the key that decides which records share a
 * mesh, the bounded request channel, the cache and its budget, and what happens when a build fails
 * or the thread ends. A poll returns at once, with a mesh or with nothing, and a wait blocks until
 * the answer is there. Gate replaces the real builder so that a test can stop the worker inside a
 * build, which makes the otherwise racy states of queue and pending list repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "base/catch_panic.hpp"
#include "base/panic.hpp"
#include "base/thread.hpp"
#include "render_text/worker.hpp"

namespace mesh = render_text::mesh;
using core::text::Text;

namespace {

Text record(std::string text, std::string family = "Inter") {
  Text t;
  t.text = std::move(text);
  t.font.family = std::move(family);
  return t;
}

// A build the test holds closed until it opens it, counting the builds.
struct Gate {
  std::mutex mutex;
  std::condition_variable cv;
  bool open = true;
  int started = 0;
  int built = 0;
  std::string fail_on;
  std::size_t vertices = 3;

  mesh::MakeBuilder builder() {
    // Two layers: the outer function is handed to spawn and makes the builder, the inner one runs
    // once per requested word.
    return [this] {
      return mesh::BuildWord([this](const Text& t) {
        std::unique_lock lock(mutex);
        // Counted before the wait, so that wait_started can return while the build is still held.
        // The wait releases the mutex, which lets set_open in.
        ++started;
        cv.notify_all();
        cv.wait(lock, [&] { return open; });
        // Thrown before built is raised, so a failed build counts as started but not as built.
        if (!fail_on.empty() && t.text == fail_on) throw std::runtime_error("cannot build");
        ++built;
        mesh::WordMesh m;
        m.key = mesh::word_key(t);
        m.vertices.resize(vertices);
        return m;
      });
    };
  }
  void set_open(bool value) {
    std::lock_guard lock(mutex);
    open = value;
    // The held build and a test in wait_started sleep on the same condition variable, so all
    // sleepers are woken and each checks its own condition.
    cv.notify_all();
  }
  void wait_started(int n) {
    std::unique_lock lock(mutex);
    // The condition is tested before sleeping, so a build that started earlier is not missed.
    cv.wait(lock, [&] { return started >= n; });
  }
};

}  // namespace

TEST(WordKey, FoldsRecordsThatGiveTheSameMesh) {
  struct Case {
    float depth, bevel;
    std::uint16_t depth_milli, bevel_milli;
  };
  // Sizes are kept in whole thousandths and clamped: 0.2004 and 0.2001 both give 200, a depth of 5
  // stops at 2000 and a bevel of 0.5 at 100. Negative values and NaN become 0, which keeps keys
  // comparable, as NaN never equals itself.
  for (auto c : {Case{0.2004f, 0, 200, 0}, Case{0.2001f, 0, 200, 0}, Case{5, 0.5f, 2000, 100}, Case{-1, -1, 0, 0},
                 Case{NAN, NAN, 0, 0}}) {
    Text t = record("a");
    t.depth = c.depth;
    t.bevel = c.bevel;
    auto key = mesh::word_key(t);
    EXPECT_EQ(key.depth_milli, c.depth_milli) << c.depth;
    EXPECT_EQ(key.bevel_milli, c.bevel_milli) << c.bevel;
  }
  Text many = record("a");
  many.particles = 2'000'000;
  EXPECT_EQ(mesh::word_key(many).particles, 1'048'576u);
  EXPECT_EQ(mesh::word_key(record("a", "INTER")), mesh::word_key(record("a", "inter")));
  // Lower-casing the family must reach beyond ASCII.
  EXPECT_EQ(mesh::word_key(record("ÉCRAN", "ÉCRAN")).family, "écran");
  std::string long_text(64, 'x');
  // The two texts differ only in their 65th character, which is cut off; a line break is dropped
  // in the same way below.
  EXPECT_EQ(mesh::word_key(record(long_text + "a")), mesh::word_key(record(long_text + "b")));
  EXPECT_EQ(mesh::word_key(record("ab\ncd")), mesh::word_key(record("abcd")));
}

TEST(Worker, OneRequestPerKeyAndTheMeshComesBackCached) {
  Gate gate;
  gate.set_open(false);  // held, so that the second poll still finds the word pending
  auto worker = mesh::Worker::spawn(gate.builder());
  EXPECT_FALSE(mesh::poll_text_meshes(worker, record("hi", "Inter")));
  // The family differs only in case, so this is the same key and the pending word is not sent a
  // second time.
  EXPECT_FALSE(mesh::poll_text_meshes(worker, record("hi", "inter")));
  EXPECT_EQ(worker.pending().size(), 1u);
  gate.set_open(true);
  auto first = mesh::wait_text_meshes(worker, record("hi"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->key.text, "hi");
  EXPECT_TRUE(worker.pending().empty());
  EXPECT_EQ(mesh::wait_text_meshes(worker, record("hi", "INTER")), first);  // cached: at once
  EXPECT_EQ(gate.built, 1);
}

TEST(Worker, AFullChannelSendsNothingUntilTheWorkerTakesOne) {
  Gate gate;
  gate.open = false;
  auto worker = mesh::Worker::spawn(gate.builder());
  mesh::poll_text_meshes(worker, record("held"));
  // Without this wait "held" could still occupy a slot of the channel, and the last of the 16
  // words below would be refused.
  gate.wait_started(1);  // the worker holds "held"; the channel is empty
  for (int i = 0; i < 16; ++i) mesh::poll_text_meshes(worker, record("w" + std::to_string(i)));
  // One word in the builder and 16 in the channel.
  ASSERT_EQ(worker.pending().size(), 17u);
  EXPECT_FALSE(mesh::poll_text_meshes(worker, record("late")));
  // A refused word is not marked as pending either; otherwise later polls would take it for sent
  // and it would never be built.
  EXPECT_EQ(worker.pending().size(), 17u);
  gate.set_open(true);
  auto late = mesh::wait_text_meshes(worker, record("late"));
  EXPECT_EQ(late->key.text, "late");
  // "late" is queued behind the others, so by its answer 1 + 16 + 1 builds are done.
  EXPECT_EQ(gate.built, 18);
}

TEST(Worker, AFailedBuildAnswersAnEmptyMeshAndTheNextWorks) {
  Gate gate;
  gate.fail_on = "bad";
  auto worker = mesh::Worker::spawn(gate.builder());
  auto bad = mesh::wait_text_meshes(worker, record("bad"));
  // An ordinary exception still produces an answer with the right key. Without one, the wait for
  // this word would have nothing to return.
  EXPECT_TRUE(bad->vertices.empty());
  EXPECT_EQ(bad->key.text, "bad");
  EXPECT_EQ(mesh::wait_text_meshes(worker, record("good"))->vertices.size(), 3u);
}

TEST(Worker, AMeshAloneOverTheBudgetEvictsTheOthers) {
  Gate gate;
  auto worker = mesh::Worker::spawn(gate.builder());
  auto small = mesh::wait_text_meshes(worker, record("small"));
  // At 48 bytes a vertex this is 1,398,102 vertices or 67,108,896 bytes, 32 more than 64 MiB. It
  // is set between builds, while the worker has no request.
  gate.vertices = (64u << 20) / 48 + 1;
  auto big = mesh::wait_text_meshes(worker, record("big"));
  // The newest mesh stays cached although it exceeds the budget by itself; dropping it would make
  // each poll ask for it again.
  EXPECT_EQ(mesh::poll_text_meshes(worker, record("big")), big);
  EXPECT_FALSE(mesh::poll_text_meshes(worker, record("small")));  // evicted: requested again
  EXPECT_EQ(worker.pending().size(), 1u);
}

TEST(Worker, DroppingTheWorkerEndsItsThreadAfterTheBuildInHand) {
  Gate gate;
  gate.open = false;
  {
    auto worker = mesh::Worker::spawn(gate.builder());
    mesh::poll_text_meshes(worker, record("held"));
    gate.wait_started(1);
    // The gate must open before the scope ends, because the destructor joins the thread and a held
    // build would block it forever.
    gate.set_open(true);
  }  // joins
  // The count shows that the build was finished, not abandoned. After the join it can be read
  // without the mutex.
  EXPECT_EQ(gate.built, 1);
}

TEST(Worker, TheRealWorkerBuildsACentredBevelledWordInTheCompiledInInter) {
  auto worker = mesh::Worker::spawn();
  Text t = record("ZZ 42", "Nowhere Sans");  // an unknown family falls back to the compiled-in Inter
  t.particles = 1000;
  auto word = mesh::wait_text_meshes(worker, t);
  ASSERT_TRUE(word);
  EXPECT_EQ(word->letters.size(), 4u);
  EXPECT_EQ(word->samples.size(), 1000u);
  EXPECT_NEAR(word->depth, 0.22f, 1e-6);
  EXPECT_GT(word->cap, 0.6f);
  EXPECT_LT(word->cap, 0.8f);
  float left = 0, right = 0;
  int bevels = 0;
  for (const auto& v : word->vertices) {
    left = std::min(left, v.pos[0]);
    right = std::max(right, v.pos[0]);
    // Counts vertices, not triangles; the test needs just one to know that the default bevel is
    // there.
    bevels += v.normal[3] == mesh::kFrontBevel;
  }
  EXPECT_GT(bevels, 0);
  EXPECT_NEAR(left + right, 0, 0.1f);  // centred, up to the side bearings
  EXPECT_LT(right, word->width / 2 + 1e-4f);
  EXPECT_EQ(mesh::poll_text_meshes(worker, t), word);
}

TEST(Worker, AfterTheThreadEndsPollsKeepCachedMeshesAndAWaitFails) {
  // The panic below is intended, so the hook is silenced for this test and put back afterwards for
  // the ones that follow.
  const base::PanicHook previous = base::set_panic_hook([](const base::PanicInfo&) {});
  Gate gate;
  auto worker = mesh::Worker::spawn([&gate] {
    auto build = gate.builder()();
    return mesh::BuildWord([build](const Text& t) {
      // A panic is not handled like the exception of a failed build: it ends the worker's thread,
      // and no answer comes.
      if (t.text == "die") base::panic("broken invariant");
      return build(t);
    });
  });
  auto kept = mesh::wait_text_meshes(worker, record("kept"));
  std::string message;
  auto waiter = base::spawn_thread("waiter", [&] {
    // The wait itself panics in the waiter thread. The panic is caught there and its text copied
    // out; join makes the copy visible to this thread. If nothing were thrown, message would stay
    // empty and the check fail.
    auto caught = base::catch_panic([&] { mesh::wait_text_meshes(worker, record("die")); });
    try {
      if (caught) std::rethrow_exception(caught);
    } catch (const base::Panic& panic) {
      message = panic.message();
    }
  });
  ASSERT_TRUE(waiter);
  waiter->join();
  base::set_panic_hook(previous);
  EXPECT_EQ(message, "text worker stopped");
  EXPECT_EQ(mesh::poll_text_meshes(worker, record("kept")), kept);
  // With the thread gone a poll for a new word finds nothing and returns, whereas a wait would
  // panic.
  EXPECT_FALSE(mesh::poll_text_meshes(worker, record("other")));
}
