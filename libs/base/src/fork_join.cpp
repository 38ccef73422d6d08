/*
 * Splits a job of numbered parts between the calling thread and threads started by the
 * constructor. `run_job` publishes the job under the mutex and raises a sequence number. The woken
 * threads and the caller then claim indexes from a shared counter, and the caller waits until the
 * unfinished count is zero. Parts run with the mutex released, and what they throw is collected in
 * an `Outcome` instead of escaping a thread.
 */
#include "base/fork_join.hpp"

#include <sched.h>

#include <algorithm>
#include <utility>

#include "base/catch_panic.hpp"
#include "base/thread.hpp"

namespace base {
namespace {

// Marks a thread that is inside a part, so a job started from there runs inline and leaves the
// single job slot alone.
thread_local bool running_a_part = false;

using PartCall = void (*)(const void* part, std::size_t index);

// Puts back the earlier flag instead of false: when a nested inline part ends, the outer part is
// still running.
std::exception_ptr run_part(PartCall call, const void* part, std::size_t index) {
  const bool outer = std::exchange(running_a_part, true);
  std::exception_ptr failed = catch_panic([&] { call(part, index); });
  running_a_part = outer;
  return failed;
}

// Part 0 has its own slot. Of the other parts only the first failure noted is kept, which with
// threads is the first to finish, not the lowest index.
void note_failure(ForkJoin::Outcome& outcome, std::size_t index, std::exception_ptr failed) {
  if (!failed) return;
  if (index == 0)
    outcome.first_part = std::move(failed);
  else if (!outcome.other_part)
    outcome.other_part = std::move(failed);
}

}  // namespace

// A process pinned to some processors (a test runner reserving cores for an
// entry, a container's cpuset) gets no more time from threads beyond those.
std::size_t processors() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  // `hardware_concurrency` may return 0 when the count is unknown, hence the floor of 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

ForkJoin::ForkJoin(const std::string& name, std::size_t threads) {
  // Counts from 1 because the caller works too: `threads` = 4 starts three, and 0 or 1 starts
  // none, which makes `run_job` run inline.
  for (std::size_t i = 1; i < threads; ++i) {
    auto thread = spawn_thread(name + "-" + std::to_string(i), [this] { serve(); });
    if (!thread) {
      start_error_ = thread.error();
      return;
    }
    threads_.push_back(std::move(*thread));
  }
}

ForkJoin::~ForkJoin() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

bool ForkJoin::in_part() { return running_a_part; }

void ForkJoin::rethrow(const Outcome& outcome) {
  if (outcome.first_part) std::rethrow_exception(outcome.first_part);
  if (outcome.other_part) std::rethrow_exception(outcome.other_part);
}

ForkJoin::Outcome ForkJoin::run_job(std::size_t parts, Call call, const void* part) {
  if (threads_.empty() || running_a_part || parts <= 1) {
    Outcome outcome;
    for (std::size_t i = 0; i < parts; ++i) note_failure(outcome, i, run_part(call, part, i));
    return outcome;
  }
  std::unique_lock lock(mutex_);
  job_ = Job{call, part, parts};
  next_part_ = 1;  // part 0 is the caller's
  unfinished_ = parts;
  outcome_ = {};
  const std::uint64_t seq = ++job_seq_;
  lock.unlock();
  wake_.notify_all();
  std::exception_ptr failed = run_part(call, part, 0);
  lock.lock();
  end_part(0, std::move(failed));
  work(lock, seq);
  done_.wait(lock, [this] { return unfinished_ == 0; });
  return std::exchange(outcome_, {});
}

void ForkJoin::end_part(std::size_t index, std::exception_ptr failed) {
  note_failure(outcome_, index, std::move(failed));
  if (--unfinished_ == 0) done_.notify_all();
}

void ForkJoin::work(std::unique_lock<std::mutex>& lock, std::uint64_t seq) {
  // The job stays valid while a part of it is unfinished: `run` returns only after the last.
  while (job_seq_ == seq && next_part_ < job_.parts) {
    // Claimed under the lock, so no two threads get the same index; the part itself runs unlocked
    // so that parts can overlap.
    const std::size_t index = next_part_++;
    const Job job = job_;
    lock.unlock();
    std::exception_ptr failed = run_part(job.call, job.part, index);
    lock.lock();
    end_part(index, std::move(failed));
  }
}

void ForkJoin::serve() {
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || job_seq_ != seen; });
    if (stopping_) return;
    // A thread that was busy or asleep through several jobs joins only the latest; the earlier
    // ones were finished without it.
    seen = job_seq_;
    work(lock, seen);
  }
}

}  // namespace base
