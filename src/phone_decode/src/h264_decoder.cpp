#include "phone_decode/h264_decoder.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/thread.hpp"

namespace phone_decode {
namespace {

struct Retired {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> ended;
};

// The decoder threads of the process: how many handles still feed one, and
// those whose handle was dropped.
struct Threads {
  std::mutex lock;
  std::condition_variable all_retired;
  std::size_t running = 0;
  std::vector<Retired> retired;
};

Threads& threads_of_process() {
  // Never destroyed: a handle may be dropped while the process ends.
  static auto* const threads = new Threads();
  return *threads;
}

void retire(std::thread thread, std::shared_ptr<std::atomic<bool>> ended) {
  std::vector<Retired> finished;
  auto& process = threads_of_process();
  {
    std::lock_guard lock(process.lock);
    auto& threads = process.retired;
    std::erase_if(threads, [&finished](Retired& entry) {
      if (!entry.ended->load()) return false;
      finished.push_back(std::move(entry));
      return true;
    });
    threads.push_back(Retired{std::move(thread), std::move(ended)});
    --process.running;
  }
  process.all_retired.notify_all();
  // These have left their body; the joins return at once.
  for (auto& entry : finished) entry.thread.join();
}

}  // namespace

H264Decoder H264Decoder::spawn(std::shared_ptr<PhoneShared> store, Stopped stopped) {
  auto queue = std::make_shared<Queue>(kQueueDepth);
  H264Decoder handle(queue, store);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  auto body = [queue, store = std::move(store), stopped = std::move(stopped), ended] {
    if (auto done = run(*queue, *store); !done) {
      base::log_error(fmt::format("phone decoder stopped: {}", done.error()));
      if (stopped) stopped(done.error());
      queue->close();
    }
    ended->store(true);
  };
  auto thread = base::spawn_thread("phone-h264", std::move(body));
  if (!thread) {
    base::log_error(fmt::format("phone decoder thread: {}", thread.error()));
    queue->close();
    return handle;
  }
  {
    auto& process = threads_of_process();
    std::lock_guard lock(process.lock);
    ++process.running;
  }
  handle.thread_ = std::move(*thread);
  handle.ended_ = std::move(ended);
  return handle;
}

H264Decoder::~H264Decoder() {
  if (queue_) queue_->close();
  if (thread_.joinable()) retire(std::move(thread_), std::move(ended_));
}

Offer H264Decoder::offer(AccessUnit unit) {
  switch (queue_->try_send(std::move(unit))) {
    case base::SendResult::Sent: return Offer::Accepted;
    case base::SendResult::Full: return Offer::Full;
    case base::SendResult::Closed: break;
  }
  return Offer::Gone;
}

void join_retired(std::chrono::milliseconds wait_for_handles) {
  std::vector<Retired> threads;
  auto& process = threads_of_process();
  {
    std::unique_lock lock(process.lock);
    process.all_retired.wait_for(lock, wait_for_handles, [&process] { return process.running == 0; });
    threads.swap(process.retired);
  }
  for (auto& entry : threads) entry.thread.join();
}

}  // namespace phone_decode
