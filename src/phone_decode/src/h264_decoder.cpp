#include "phone_decode/h264_decoder.hpp"

#include <atomic>
#include <condition_variable>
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

}  // namespace

// How many handles still feed a thread, and the threads whose handle was
// dropped.
struct H264Decoder::Threads {
  std::mutex lock;
  std::condition_variable all_retired;
  std::size_t running = 0;
  std::vector<Retired> retired;
};

namespace {

void retire(H264Decoder::Threads& threads, std::thread thread, std::shared_ptr<std::atomic<bool>> ended) {
  std::vector<Retired> finished;
  {
    std::lock_guard lock(threads.lock);
    std::erase_if(threads.retired, [&finished](Retired& entry) {
      if (!entry.ended->load()) return false;
      finished.push_back(std::move(entry));
      return true;
    });
    threads.retired.push_back(Retired{std::move(thread), std::move(ended)});
    --threads.running;
    threads.all_retired.notify_all();
  }
  // These have left their body, so none is this thread and the joins return
  // at once; the thread just handed back is left to the owner.
  for (auto& entry : finished) entry.thread.join();
}

// Waits up to `wait` for every handle to be dropped, then joins every thread
// handed back.
void join_handed_back(H264Decoder::Threads& threads, std::chrono::milliseconds wait) {
  std::vector<Retired> retired;
  {
    std::unique_lock lock(threads.lock);
    threads.all_retired.wait_for(lock, wait, [&threads] { return threads.running == 0; });
    retired.swap(threads.retired);
  }
  for (auto& entry : retired) entry.thread.join();
}

}  // namespace

Decoders::Decoders() : threads_(std::make_shared<H264Decoder::Threads>()) {}

Decoders::~Decoders() {
  {
    std::unique_lock lock(threads_->lock);
    threads_->all_retired.wait(lock, [this] { return threads_->running == 0; });
  }
  join_handed_back(*threads_, std::chrono::milliseconds(0));
}

H264Decoder Decoders::spawn(std::shared_ptr<PhoneShared> store, H264Decoder::Stopped stopped) {
  auto queue = std::make_shared<Queue>(kQueueDepth);
  H264Decoder handle(queue, store);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  // The thread holds nothing of its owner: its last act cannot let the owner go.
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
    std::lock_guard lock(threads_->lock);
    ++threads_->running;
  }
  handle.threads_ = threads_;
  handle.thread_ = std::move(*thread);
  handle.ended_ = std::move(ended);
  return handle;
}

void Decoders::join_retired(std::chrono::milliseconds wait_for_handles) {
  join_handed_back(*threads_, wait_for_handles);
}

std::size_t Decoders::unjoined() const {
  std::lock_guard lock(threads_->lock);
  return threads_->running + threads_->retired.size();
}

H264Decoder::~H264Decoder() {
  if (queue_) queue_->close();
  if (thread_.joinable()) retire(*threads_, std::move(thread_), std::move(ended_));
}

Offer H264Decoder::offer(AccessUnit unit) {
  switch (queue_->try_send(std::move(unit))) {
    case base::SendResult::Sent: return Offer::Accepted;
    case base::SendResult::Full: return Offer::Full;
    case base::SendResult::Closed: break;
  }
  return Offer::Gone;
}

}  // namespace phone_decode
