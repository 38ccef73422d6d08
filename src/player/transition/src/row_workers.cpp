#include "player/transition/row_workers.hpp"

#include <algorithm>

#include "base/thread.hpp"

namespace player::transition {
namespace {

constexpr unsigned kMaxParts = 4;

}  // namespace

RowWorkers::RowWorkers() {
  const unsigned available = std::thread::hardware_concurrency();
  const unsigned parts = available < 2 ? 1 : std::min(available, kMaxParts);
  for (unsigned i = 1; i < parts; ++i)
    threads_.push_back(base::spawn_thread_or_panic("blend rows", [this] { serve(); }));
}

RowWorkers::~RowWorkers() {
  stop_.request_stop();
  for (auto& thread : threads_) thread.join();
}

void RowWorkers::run(std::uint32_t height, const Rows& rows) {
  if (threads_.empty()) {
    rows(0, height);
    return;
  }
  const auto parts = static_cast<unsigned>(threads_.size() + 1);
  std::unique_lock lock(mutex_);
  job_ = Job{&rows, height, (height + parts - 1) / parts, parts};
  next_part_ = 0;
  unfinished_ = parts;
  const std::uint64_t seq = ++job_seq_;
  wake_.notify_all();
  work(lock, seq);
  done_.wait(lock, [this] { return unfinished_ == 0; });
}

void RowWorkers::work(std::unique_lock<std::mutex>& lock, std::uint64_t seq) {
  // The job stays valid while a part of it is unfinished: `run` returns only after the last.
  while (job_seq_ == seq && next_part_ < job_.parts) {
    const unsigned part = next_part_++;
    const Job job = job_;
    lock.unlock();
    const std::uint32_t first = part * job.chunk;
    if (first < job.height) (*job.rows)(first, std::min(job.height, first + job.chunk));
    lock.lock();
    if (--unfinished_ == 0) done_.notify_all();
  }
}

void RowWorkers::serve() {
  const std::stop_token stop = stop_.get_token();
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!wake_.wait(lock, stop, [&] { return job_seq_ != seen; })) return;  // stopped
    seen = job_seq_;
    work(lock, seen);
  }
}

}  // namespace player::transition
