/*
 * Builds word meshes on a background thread, so that a caller can poll for one without waiting on
 * the build. Requests and replies travel through two channels of limited size; the pending list
 * and the cache belong to the calling side and are not touched by the thread. A poll takes in
 * finished meshes, looks in the cache, and only then sends a request.
 */
#include "render_text/worker.hpp"

#include <algorithm>
#include <exception>
#include <thread>

#include "base/channel.hpp"
#include "base/panic.hpp"
#include "base/thread.hpp"
#include "render_text/font_index.hpp"
#include "render_text/word_layout.hpp"

namespace render_text::mesh {

struct Worker::State {
  std::shared_ptr<base::Channel<core::text::Text>> requests =
      std::make_shared<base::Channel<core::text::Text>>(kChannelSlots);
  std::shared_ptr<base::Channel<SharedWordMesh>> replies = std::make_shared<base::Channel<SharedWordMesh>>(kChannelSlots);
  std::vector<WordKey> pending;
  BudgetCache<WordKey, WordMesh, WordKeyHash> cache{kWordMeshBudget};
  std::thread thread;

  // The thread may be waiting on either channel, so both are closed before the join; otherwise the
  // join could wait forever.
  ~State() {
    requests->close();
    replies->close();
    if (thread.joinable()) thread.join();
  }

  void take_in(SharedWordMesh mesh) {
    // Works because each reply carries the key word_key gives for its record, even when the build
    // failed.
    std::erase(pending, mesh->key);
    cache.insert(mesh->key, mesh, word_mesh_bytes(*mesh));
  }
};

namespace {

// A build that fails answers its key with an empty mesh, so one word that
// cannot be built never stops the worker. A panic (a broken invariant) still
// ends the thread.
SharedWordMesh build_or_empty(const BuildWord& build, const core::text::Text& record) {
  try {
    return std::make_shared<const WordMesh>(build(record));
  } catch (const base::Panic&) {
    throw;
  } catch (const std::exception&) {
    WordMesh empty;
    empty.key = word_key(record);
    empty.depth = empty.key.depth_milli / 1000.0f;
    return std::make_shared<const WordMesh>(std::move(empty));
  }
}

}  // namespace

Worker Worker::spawn() {
  return spawn([] {
    // Runs on the worker thread, so indexing fonts does not hold up the caller, and one thread
    // alone uses the builder's caches and FreeType library.
    auto builder = std::make_shared<WordBuilder>(font::build_font_index());
    return BuildWord([builder](const core::text::Text& record) { return builder->build(record); });
  });
}

Worker Worker::spawn(MakeBuilder make_builder) {
  auto state = std::make_unique<State>();
  auto thread = base::spawn_thread("text meshes", [requests = state->requests, replies = state->replies,
                                                   make = std::move(make_builder)] {
    // Closes the replies however the thread function is left, including by an exception from
    // make(). A caller in wait_text_meshes then panics instead of waiting for good.
    struct CloseReplies {
      base::Channel<SharedWordMesh>& replies;
      ~CloseReplies() { replies.close(); }
    } close_on_exit{*replies};
    BuildWord build = make();
    while (auto request = requests->recv())
      if (!replies->send(build_or_empty(build, *request))) return;
  });
  if (!thread) base::panic("spawn text worker: " + thread.error());
  state->thread = std::move(*thread);
  return Worker(std::move(state));
}

Worker::Worker(std::unique_ptr<State> state) : state_(std::move(state)) {}
Worker::Worker(Worker&&) noexcept = default;
Worker& Worker::operator=(Worker&&) noexcept = default;
Worker::~Worker() = default;

const std::vector<WordKey>& Worker::pending() const { return state_->pending; }

SharedWordMesh poll_text_meshes(Worker& worker, const core::text::Text& record) {
  Worker::State& s = *worker.state_;
  while (auto mesh = s.replies->try_recv()) s.take_in(std::move(*mesh));
  WordKey key = word_key(record);
  if (auto hit = s.cache.get(key)) return hit;
  if (std::ranges::find(s.pending, key) != s.pending.end()) return nullptr;
  // Only a request that was really sent becomes pending. With the channel full the key stays out
  // of the list, and a later poll tries again.
  if (s.requests->try_send(record) == base::SendResult::Sent) s.pending.push_back(std::move(key));
  return nullptr;
}

SharedWordMesh wait_text_meshes(Worker& worker, const core::text::Text& record) {
  if (auto mesh = poll_text_meshes(worker, record)) return mesh;
  Worker::State& s = *worker.state_;
  // Replies may be for other words, so each is taken in and the poll repeated. That poll also
  // resends a request that found no room earlier.
  for (;;) {
    auto arrived = s.replies->recv();
    if (!arrived) base::panic("text worker stopped");
    s.take_in(std::move(*arrived));
    if (auto mesh = poll_text_meshes(worker, record)) return mesh;
  }
}

}  // namespace render_text::mesh
